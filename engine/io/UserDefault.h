#pragma once
// Stored settings: a key-value store kept in one XML property list, "UserDefault.plist" in the
// writable directory.
//
// The file is read on first use. Every change is written at once, atomically; with auto-flush
// off, changes collect until flush() (a burst of settings in one frame costs one write). A
// setting that does not change the stored value writes nothing. A file that does not read as
// a dictionary is moved aside (FileUtils::moveAside, one log line) and a clean one started.
// A failed write keeps the change in memory and is tried again at the next change or flush.
// The store is never destroyed at exit: a host that turns auto-flush off flushes when the
// application pauses or ends. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/io/PlistValue.h"

namespace engine {

class UserDefault {
 public:
  static constexpr const char* kFileName = "UserDefault.plist";

  static UserDefault& instance();
  // Writes pending changes, then forgets the store; the next instance() reads the file again
  // from the current writable directory. For tests and for a host that moves the directory.
  static void reset();

  // Each get gives `defaultValue` when the key is absent or holds a value of another kind
  // (numbers and booleans convert among themselves; a text is read with the text readings).
  int getIntegerForKey(std::string_view key, int defaultValue = 0) const;
  bool getBoolForKey(std::string_view key, bool defaultValue = false) const;
  float getFloatForKey(std::string_view key, float defaultValue = 0) const;
  double getDoubleForKey(std::string_view key, double defaultValue = 0) const;
  std::string getStringForKey(std::string_view key, const std::string& defaultValue = {}) const;
  bool hasKey(std::string_view key) const;

  void setIntegerForKey(std::string_view key, int value);
  void setBoolForKey(std::string_view key, bool value);
  void setFloatForKey(std::string_view key, float value);
  void setDoubleForKey(std::string_view key, double value);
  void setStringForKey(std::string_view key, const std::string& value);
  void removeValueForKey(std::string_view key);
  void removeAll();
  // Removes every key but those named in `keep`, which stay exactly as they are (one write).
  void removeAllExcept(const std::vector<std::string>& keep);

  // On (the default): every change is written at once. Turning it on writes pending changes.
  void setAutoFlush(bool on);
  bool isAutoFlush() const { return autoFlush_; }
  // Writes pending changes; true when nothing is pending afterwards.
  bool flush();

  // Several changes, one write: while the outermost batch lives auto-flush is off, and its end
  // flushes and puts auto-flush back as it was. Batches nest.
  class Batch {
   public:
    Batch();
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    static inline int depth_ = 0;
    static inline bool was_ = true;
  };

  // Full path of the settings file.
  const std::string& getFilePath() const { return path_; }
  // How many times the file was written since this store was made (for tests and benchmarks).
  std::size_t fileWrites() const { return writes_; }


 private:
  UserDefault();
  ~UserDefault() = default;
  void load();
  void changed();
  void setValue(std::string_view key, PlistValue* value);

  std::string path_;
  RefPtr<PlistDictionary> values_;
  bool autoFlush_ = true;
  bool dirty_ = false;
  std::size_t writes_ = 0;
  // False when an unreadable file could not be moved aside: it is never overwritten.
  bool canWrite_ = true;
};

}  // namespace engine
