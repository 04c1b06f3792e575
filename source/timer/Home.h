#pragma once
// The home scene: the contraction timer. Its layer (tag 100) owns the log of contractions,
// which is class-level and lives as long as the process, and its store "dbc.plist" in the
// writable directory. Each new home layer reloads the log from the store (so a reading in
// progress is dropped) and writes it when it leaves the scene.
//
// "Now" is engine::Clock's whole seconds. The stored setting "curr" holds the time of the last
// start tap, end tap or deletion (0 or absent: never); the clock counts from it.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/io/PlistValue.h"
#include "engine/scene/Scene.h"
#include "source/timer/ContractionAnalysis.h"
#include "source/timer/ContractionLog.h"

class Home : public engine::Layer {
 public:
  static constexpr int kTag = 100;
  static constexpr const char* kStoreFileName = "dbc.plist";
  static constexpr const char* kCurrKey = "curr";

  static engine::Scene* scene();
  static Home* create();
  bool init() override;
  const char* className() const override { return "Home"; }
  void onEnter() override;
  void onExit() override;

  // --- the log (class-level) ------------------------------------------------------------------
  static const std::vector<Reading>& readings() { return log_.readings(); }
  // Completed readings; also the index of the reading in progress, if any.
  static int currentReading() { return log_.currentReading(); }
  static ContractionLog& contractionLog() { return log_; }
  // The dictionary last read from the store; an empty one when there was none.
  static engine::PlistDictionary* db() { return db_.get(); }
  // The writable directory followed by "dbc.plist".
  static std::string dbPath();
  // Loads the log from the store. A missing store gives an empty log. One that exists but does
  // not read as a dictionary is moved aside first ("dbc.plist.unreadable-<stamp>", one log
  // line) and the log starts empty; if it cannot be moved, saveDb leaves it alone.
  static void readDb();
  // Writes the complete readings to the store atomically (temporary file, sync, rename). On
  // failure the old file stays as it was, one line is logged and the result is false.
  static bool saveDb();
  // Forgets the log and what was learnt about the store (tests).
  static void resetState();

  // --- what the screen does with it -----------------------------------------------------------
  // The tap on the big button: the start tap when idle, the end tap when running. The start
  // tap opens a reading; the end tap closes it, refreshes the verdict and the clock and saves.
  // Both set "curr" to now.
  void tapBigButton();
  // Empties the log and its store, ends a contraction in progress (the layer is idle again),
  // sets "curr" to now and refreshes.
  void deleteHistory();
  // True between a start tap and the end tap (false for a new layer).
  bool isRunning() const { return running_; }

  // Analyses the log now; the result is verdict().
  virtual void recalculate();
  // Restarts the refresh cycle: the clock every 0.5 s from the next frame on, the analysis
  // after 0.3 s.
  virtual void reanimate();
  // Refreshes the clock text from "curr"; the result is clockText().
  virtual void curr();

  const ContractionVerdict& verdict() const { return verdict_; }
  const std::string& clockText() const { return clockText_; }

 private:
  // What readDb found of the store; saveDb overwrites only one known to be ours or absent.
  enum class Store { Unchecked, Writable, Blocked };
  static bool checkStore(engine::RefPtr<engine::PlistDictionary>& parsed, ContractionLog& into);
  static void setCurr(int64_t now);

  static ContractionLog log_;
  static engine::RefPtr<engine::PlistDictionary> db_;
  static Store store_;

  bool running_ = false;
  ContractionVerdict verdict_;
  std::string clockText_ = "00:00:00";
};
