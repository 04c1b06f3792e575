#include "source/timer/Home.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>

#include "engine/actions/Actions.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Plist.h"
#include "engine/io/UserDefault.h"

using namespace engine;

ContractionLog Home::log_;
RefPtr<PlistDictionary> Home::db_;
Home::Store Home::store_ = Home::Store::Unchecked;

Scene* Home::scene() {
  Scene* s = Scene::create();
  if (Home* layer = Home::create()) s->addChild(layer, 0, kTag);
  return s;
}

Home* Home::create() { return createAutoreleased<Home>(); }

bool Home::init() {
  if (!Layer::init()) return false;
  addChild(LayerColor::create(Color4B(255, 255, 255, 255)));
  readDb();
  return true;
}

void Home::onEnter() {
  Layer::onEnter();
  reanimate();
}

void Home::onExit() {
  saveDb();
  Layer::onExit();
}

// --- the log and its store ---------------------------------------------------------------------

std::string Home::dbPath() { return FileUtils::instance().getWritablePath() + kStoreFileName; }

void Home::resetState() {
  log_.clear();
  db_ = nullptr;
  store_ = Store::Unchecked;
}

// Reads the store into `parsed` (null when there is none) and loads `into` from it. A store
// that exists but does not read as a dictionary is moved aside, so that no save can overwrite
// it; false then, and `into` is empty.
bool Home::checkStore(RefPtr<PlistDictionary>& parsed, ContractionLog& into) {
  parsed = nullptr;
  into.clear();
  const std::string path = dbPath();
  std::vector<uint8_t> bytes;
  if (FileUtils::readFile(path, bytes)) {
    store_ = Store::Writable;
    // Most stores are as saveDb wrote them: those load without the general reader.
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (into.loadCanonicalXml(text, parsed)) return true;
    RefPtr<PlistValue> root = parsePlist(bytes.data(), bytes.size());
    if (PlistDictionary* dict = plistCast<PlistDictionary>(root.get())) {
      parsed = dict;
      into.loadDictionary(dict);
      return true;
    }
  } else if (errno == ENOENT) {
    store_ = Store::Writable;
    return true;
  }
  // moveAside logs the one line, whether it moves the file or not.
  store_ = FileUtils::moveAside(path).empty() ? Store::Blocked : Store::Writable;
  return false;
}

void Home::readDb() {
  RefPtr<PlistDictionary> parsed;
  checkStore(parsed, log_);
  if (!parsed) {
    parsed = new PlistDictionary();  // not autoreleased: readDb may run outside any frame
    parsed->release();               // the creation reference; `parsed` holds it now
  }
  db_ = parsed;
}

bool Home::saveDb() {
  if (store_ != Store::Writable) {
    RefPtr<PlistDictionary> unused;
    ContractionLog scratch;
    checkStore(unused, scratch);
    if (store_ == Store::Blocked) return false;  // the unreadable file stays; moveAside logged
  }
  // The XML libplist would write for the store, built straight from the readings.
  return FileUtils::writeFileAtomically(dbPath(), log_.toXml());  // logs one line on failure
}

// --- taps, deletion, refresh -------------------------------------------------------------------

void Home::setCurr(int64_t now) {
  UserDefault& settings = UserDefault::instance();
  if (now >= INT_MIN && now <= INT_MAX) {
    settings.setIntegerForKey(kCurrKey, int(now));
  } else {
    settings.setDoubleForKey(kCurrKey, double(now));  // past 2038 an int no longer holds it
  }
}

void Home::tapBigButton() {
  const int64_t now = Clock::current().now();
  if (!running_) {
    log_.start(double(now));
    running_ = true;
    setCurr(now);
    return;  // nothing is saved until the contraction ends
  }
  // Another home layer may have reloaded the log since the start tap, dropping the open
  // reading: then there is nothing to end, and the layer just goes idle.
  const bool ended = log_.end(double(now));
  reanimate();
  if (ended) saveDb();
  running_ = false;
  setCurr(now);
}

void Home::deleteHistory() {
  log_.clear();
  saveDb();
  // The reading in progress went with the history: the next tap must be a start tap.
  running_ = false;
  setCurr(Clock::current().now());
  reanimate();
}

void Home::recalculate() {
  verdict_ = analyseContractions(log_.readings(), log_.currentReading(), Clock::current().now());
}

void Home::reanimate() {
  stopAllActions();
  runAction(RepeatForever::create(
      Sequence::create(CallFunc::create([this] { curr(); }), DelayTime::create(0.5f))));
  runAction(Sequence::create(DelayTime::create(0.3f), CallFunc::create([this] { recalculate(); })));
}

void Home::curr() {
  // Read as a double: a stored real (past 2038) or a damaged value must not overflow.
  const double stored = UserDefault::instance().getDoubleForKey(kCurrKey, 0);
  const int64_t t0 = std::isfinite(stored) && std::fabs(stored) < 9.0e15 ? int64_t(stored) : 0;
  clockText_ = ::clockText(t0, Clock::current().now());
}
