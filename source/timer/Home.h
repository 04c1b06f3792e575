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
#include "engine/ui/TableView.h"
#include "source/exercise/PreschoolKeyboardDelegate.h"
#include "source/layout/KivoNode.h"
#include "source/timer/ContractionAnalysis.h"
#include "source/timer/ContractionLog.h"

class CollegeMenu;
class KivoLabelNode;
class KivoSpriteNode;

// A row of the history table; a plain cell, its three labels tagged 123 to 125.
class CustomTableViewCell : public engine::TableViewCell {
 public:
  static CustomTableViewCell* create();
  const char* className() const override { return "CustomTableViewCell"; }
};

class Home : public engine::Layer,
             public engine::TableViewDataSource,
             public engine::TableViewDelegate,
             public PreschoolKeyboardDelegate {
 public:
  static constexpr int kTag = 100;
  static constexpr int kStartCaptionTag = 5, kEndCaptionTag = 6;
  static constexpr int kFirstMenuTag = 80, kMenuItemCount = 5;
  static constexpr int kLoaderTag = 666, kLoaderZ = 1666;
  static constexpr int kWindowZ = 100, kTitleTag = 125;
  static constexpr int kDateTag = 123, kDurationTag = 124, kIntervalTag = 125;
  static constexpr const char* kStoreFileName = "dbc.plist";
  static constexpr const char* kCurrKey = "curr";

  static engine::Scene* scene();
  static Home* create();
  bool init() override;
  const char* className() const override { return "Home"; }
  void onEnter() override;
  void onExit() override;

  // The terms page the about text opens: the build's address unless set.
  static const std::string& termsAddress();
  static void setTermsAddress(const std::string& address);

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

  // The white veil over `layer` (z 1666, tag 666) that screens raise while they wait: on, the
  // layer stops taking touches and the veil fades in over 0.5 s; off, the reverse.
  static void createLoader(engine::Layer* layer);
  static void turnOnLoader(engine::Layer* layer);
  static void turnOffLoader(engine::Layer* layer);

  // Texts the housekeeping screens read; emptied whenever a home screen is entered.
  static std::string apiToken, minibarList, breakdownList, stateList;

  // Analyses the log now; the result is verdict().
  virtual void recalculate();
  // Restarts the refresh cycle: the clock every 0.5 s from the next frame on, the analysis
  // after 0.3 s.
  virtual void reanimate();
  // Refreshes the clock text from "curr"; the result is clockText().
  virtual void curr();
  virtual void refreshList() {}
  virtual void refresh() {}
  virtual void onEnterTransitionDidFinishFork() {}

  // --- the history table ----------------------------------------------------------------------
  std::size_t numberOfCellsInTableView(engine::TableView* table) override;
  engine::Size tableCellSizeForIndex(engine::TableView* table, std::size_t idx) override;
  engine::TableViewCell* tableCellAtIndex(engine::TableView* table, std::size_t idx) override;
  void tableCellTouched(engine::TableView*, engine::TableViewCell*) override {}

  // --- the screen -----------------------------------------------------------------------------
  // Built from the scenes "logo", "baby" and "menu" when the scene file has "baby"; a content
  // set without them leaves the bare timer (no nodes, nothing logged).
  bool hasScreen() const { return bigButton_ != nullptr; }
  KivoSpriteNode* bigButton() const { return bigButton_.get(); }
  KivoLabelNode* clockLabel() const { return clock_.get(); }
  // The verdict and statistics labels: "label", "label2", "timeDiff", "timeLong".
  KivoLabelNode* headlineLabel() const { return headline_.get(); }
  KivoLabelNode* detailLabel() const { return detail_.get(); }
  KivoLabelNode* intervalsLabel() const { return intervals_.get(); }
  KivoLabelNode* durationsLabel() const { return durations_.get(); }
  engine::Node* menuContainer() const { return menu_.get(); }
  // The menu item with tag 80 + index ("list.png", "info.png", "reset.png", "yes.png", "no.png").
  KivoSpriteNode* menuItem(int index) const;

  // The window the menu opens (history or about text), below the screen until then.
  KivoSpriteNode* window() const { return window_.get(); }
  KivoSpriteNode* closeButton() const { return close_.get(); }
  engine::TableView* historyTable() const { return table_; }
  KivoLabelNode* titleLabel() const { return title_.get(); }
  KivoLabelNode* aboutLabel() const { return about_.get(); }
  static const char* aboutText();

  // Routes touches: the close button, the window (left to the table), the big button, the
  // about text (opens the terms page), the menu items.
  bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;

  const ContractionVerdict& verdict() const { return verdict_; }
  const std::string& clockText() const { return clockText_; }

 private:
  // What readDb found of the store; saveDb overwrites only one known to be ours or absent.
  enum class Store { Unchecked, Writable, Blocked };
  static bool checkStore(engine::RefPtr<engine::PlistDictionary>& parsed, ContractionLog& into);
  static void setCurr(int64_t now);
  void buildScreen();
  void buildWindow();
  void openWindow(bool history);
  void dimHistoryItem();
  void showVerdict();
  // The start caption when idle, the end caption while running.
  void showCaptions();
  // Whether the touch lies inside `node`'s box in its parent's coordinates.
  static bool hits(const engine::Node* node, const engine::Touch* touch);

  static engine::RefPtr<CollegeMenu> overlay_;

  static ContractionLog log_;
  static engine::RefPtr<engine::PlistDictionary> db_;
  static Store store_;

  bool running_ = false;
  ContractionVerdict verdict_;
  std::string clockText_ = "00:00:00";

  engine::RefPtr<KivoSpriteNode> logo_, bigButton_;
  engine::RefPtr<KivoLabelNode> startCaption_, endCaption_, clock_;
  engine::RefPtr<KivoLabelNode> headline_, detail_, intervals_, durations_;
  engine::RefPtr<engine::Node> menu_;
  engine::RefPtr<KivoSpriteNode> items_[kMenuItemCount];
  engine::RefPtr<KivoLabelNode> question_;
  engine::RefPtr<KivoSpriteNode> window_, close_;
  engine::RefPtr<KivoLabelNode> title_, about_;
  engine::TableView* table_ = nullptr;  // a child of the window
};
