/*
 * Holds the settings in one dictionary in memory and writes the whole of it to one file.
 * instance() makes the store, whose constructor loads the file. Setters build a value for
 * setValue, which discards it when it equals the stored one; real changes go through changed(),
 * which marks the store dirty and flushes if auto-flush is on. Only flush() writes, and the mark
 * stays until a write succeeds.
 */
#include "engine/io/UserDefault.h"

#include <cerrno>
#include <climits>
#include <vector>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Plist.h"

namespace engine {
namespace {

// Gives the slot itself, so that instance() can fill it and reset() can empty it.
UserDefault*& current() {
  static UserDefault* store = nullptr;
  return store;
}

// Numbers, booleans and texts read as numbers; containers, dates and data do not.
bool isNumberLike(const PlistValue* v) {
  return v && (v->is<PlistInteger>() || v->is<PlistReal>() || v->is<PlistBoolean>() ||
               v->is<PlistString>());
}

}  // namespace

UserDefault& UserDefault::instance() {
  if (!current()) current() = new UserDefault();
  return *current();
}

// References obtained from instance() before this call dangle afterwards.
void UserDefault::reset() {
  if (!current()) return;
  current()->flush();
  delete current();
  current() = nullptr;
}

UserDefault::UserDefault() { load(); }

void UserDefault::load() {
  path_ = FileUtils::instance().getWritablePath() + kFileName;
  std::vector<uint8_t> bytes;
  // A missing file is an ordinary first start: the store begins empty and clean, and nothing is
  // written until a setting changes.
  if (!FileUtils::readFile(path_, bytes) && errno == ENOENT) {
    values_ = RefPtr<PlistDictionary>(PlistDictionary::create());
    return;
  }
  RefPtr<PlistValue> root = parsePlist(bytes.data(), bytes.size());
  if (root && root->is<PlistDictionary>()) {
    values_ = RefPtr<PlistDictionary>(root->as<PlistDictionary>());
    return;
  }
  // Unreadable: keep it for whoever wants to look at it, start clean. moveAside logs the line.
  values_ = RefPtr<PlistDictionary>(PlistDictionary::create());
  // With the old file still in place, later changes live in memory only, as flush() refuses to
  // write them.
  if (FileUtils::moveAside(path_).empty()) {
    canWrite_ = false;
    return;
  }
  // Without the mark flush() would return early and the clean file would not be written.
  dirty_ = true;
  flush();
}

int UserDefault::getIntegerForKey(std::string_view key, int defaultValue) const {
  const PlistValue* v = values_->objectForKey(key);
  if (!isNumberLike(v)) return defaultValue;
  int64_t n = v->intValue();
  // Clamps instead of cutting off bits: a stored 3000000000 gives 2147483647.
  return n > INT_MAX ? INT_MAX : n < INT_MIN ? INT_MIN : int(n);
}

bool UserDefault::getBoolForKey(std::string_view key, bool defaultValue) const {
  const PlistValue* v = values_->objectForKey(key);
  return isNumberLike(v) ? v->boolValue() : defaultValue;
}

float UserDefault::getFloatForKey(std::string_view key, float defaultValue) const {
  const PlistValue* v = values_->objectForKey(key);
  return isNumberLike(v) ? float(v->doubleValue()) : defaultValue;
}

double UserDefault::getDoubleForKey(std::string_view key, double defaultValue) const {
  const PlistValue* v = values_->objectForKey(key);
  return isNumberLike(v) ? v->doubleValue() : defaultValue;
}

std::string UserDefault::getStringForKey(std::string_view key,
                                         const std::string& defaultValue) const {
  // Nothing converts here: a stored integer 5 gives the default, not "5".
  const PlistString* v = values_->objectForKey<PlistString>(key);
  return v ? v->value() : defaultValue;
}

bool UserDefault::hasKey(std::string_view key) const {
  return values_->objectForKey(key) != nullptr;
}

// Takes over the caller's reference and gives it up on both paths, so a setter must not use the
// value afterwards.
void UserDefault::setValue(std::string_view key, PlistValue* value) {
  // The comparison includes the type: a real 1 over an integer 1 is a change and is written.
  if (value->equals(values_->objectForKey(key))) {
    value->release();
    return;
  }
  values_->setObject(value, key);
  value->release();  // the dictionary holds it now
  changed();
}

// Built with new (not create): settings may change outside any frame, where nothing drains the
// autorelease pool.
void UserDefault::setIntegerForKey(std::string_view key, int value) {
  setValue(key, new PlistInteger(value));
}
void UserDefault::setBoolForKey(std::string_view key, bool value) {
  setValue(key, new PlistBoolean(value));
}
void UserDefault::setFloatForKey(std::string_view key, float value) {
  setValue(key, new PlistReal(double(value)));
}
void UserDefault::setDoubleForKey(std::string_view key, double value) {
  setValue(key, new PlistReal(value));
}
void UserDefault::setStringForKey(std::string_view key, const std::string& value) {
  setValue(key, new PlistString(value));
}

void UserDefault::removeValueForKey(std::string_view key) {
  if (values_->removeObjectForKey(key)) changed();
}

void UserDefault::removeAll() {
  if (values_->count() == 0) return;
  values_->removeAllObjects();
  changed();
}

void UserDefault::removeAllExcept(const std::vector<std::string>& keep) {
  RefPtr<PlistDictionary> kept = PlistDictionary::create();
  for (const std::string& key : keep)
    if (PlistValue* value = values_->objectForKey(key)) kept->setObject(value, key);
  // `kept` holds only keys found in values_, so equal counts mean that nothing was dropped. The
  // old dictionary then stays, with its order.
  if (kept->count() == values_->count()) return;
  values_ = kept;
  changed();
}

void UserDefault::setAutoFlush(bool on) {
  autoFlush_ = on;
  if (on) flush();
}

UserDefault::Batch::Batch() {
  // Only the outermost batch saves the setting. An inner one would save the "off" set by the outer
  // and leave auto-flush off for good.
  if (depth_++ > 0) return;
  UserDefault& settings = instance();
  was_ = settings.isAutoFlush();
  settings.setAutoFlush(false);
}

UserDefault::Batch::~Batch() {
  if (--depth_ > 0) return;
  UserDefault& settings = instance();
  // Flushed explicitly, since setAutoFlush(false) writes nothing when auto-flush was off before
  // the batch.
  settings.flush();
  settings.setAutoFlush(was_);
}

bool UserDefault::flush() {
  if (!dirty_) return true;
  if (!canWrite_) return false;
  if (!writePlistXmlFile(values_.get(), path_)) return false;  // logged; stays pending
  dirty_ = false;
  ++writes_;
  return true;
}

void UserDefault::changed() {
  dirty_ = true;
  if (autoFlush_) flush();
}

}  // namespace engine
