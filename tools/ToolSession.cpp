/*
 * Boots the app's screens offscreen so that tools can look at them. Free functions list the
 * screens: a fixed set built in code, and further ones derived from the course that is loaded. A
 * Session takes over the engine's process-wide services (clock, sound, platform bridge, log,
 * writable directory), so only one can be in use at a time. The calls go in order: construct,
 * launch() for a preset and locale, then show() for one Screen. Most screens are pushed over a
 * running home scene and then stepped by advance() in simulated time. After that the node walkers
 * read the tree that is on screen.
 */
#include "tools/ToolSession.h"

#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <iostream>

#include "engine/audio/SoundEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/platform/Device.h"
#include "engine/platform/PlatformBridge.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/text/FontCache.h"
#include "engine/text/Label.h"
#include "source/course/CourseDatabase.h"
#include "source/course/AlternanceLevelsMenu.h"
#include "source/course/CourseIndexRows.h"
#include "source/course/CourseScenes.h"
#include "source/course/FoliaIslandsPreview.h"
#include "source/course/PreschoolLevelsMenu.h"
#include "source/course/PreschoolResults.h"
#include "source/content/KivoAssetsManager.h"
#include "source/shell/CollegeMenu.h"
#include "source/course/Results.h"
#include "source/course/SpecialSection.h"
#include "source/course/SpecialSectionParents.h"
#include "hosts/desktop/HeadlessRunner.h"
#include "hosts/desktop/PickerHost.h"
#include "hosts/desktop/Showcase.h"
#include "source/exercise/CompanionsTestScene.h"
#include "source/signup/KivoForms.h"
#include "source/signup/PreschoolInfoCat.h"
#include "source/shell/KivoLayer.h"
#include "source/widgets/KivoButton.h"
#include "source/exercise/FieldTestScene.h"
#include "source/exercise/FoliaExplanation.h"
#include "source/exercise/FoliaImageBox.h"
#include "source/exercise/FoliaMascot.h"
#include "source/exercise/PreschoolField.h"
#include "source/exercise/PreschoolMascot.h"
#include "source/exercise/Question.h"
#include "source/layout/KivoDesigner.h"
#include "source/shell/Application.h"
#include "source/shell/Localization.h"
#include "source/shell/SplashScreen.h"
#include "source/timer/ContractionLog.h"
#include "source/timer/Home.h"
#include "source/widgets/KivoLabelNode.h"
#include "source/widgets/KivoSpriteNode.h"

namespace tools {

using namespace engine;

namespace {

// The step of the simulated time. advance() turns seconds into a whole number of these, so a
// duration is only as exact as one frame.
constexpr double kFrame = 1.0 / 60;
// Long enough for the slowest animation the screens start when shown or touched (1.5 s).
constexpr double kSettleSeconds = 2.0;
// For showcases only: 360 frames. Pickers go through the same function but get kSettleSeconds.
constexpr double kShowcaseSeconds = 6.0;
// How far into the feedback a judged question is shown.
constexpr double kVerdictSeconds = 0.4;

// The splash without its hand-over to the home scene, so that it stays on screen.
class StillSplash : public SplashScreen {
 public:
  void runApplication() override {}
};

// Three contractions of about a minute, five to seven minutes apart, the last ended a minute
// before kNow: the history table has rows and the verdict a text.
std::string seededHistory() {
  // The lengths are 60, 65 and 60 s, and the starts lie 420 and 360 s apart. The times hang on
  // kNow, to which launch() also sets the clock, so the history has the same age at each launch.
  ContractionLog log;
  const double now = Session::kNow;
  log.append(now - 900, now - 840);
  log.append(now - 480, now - 415);
  log.append(now - 120, now - 60);
  return log.toXml();
}

// Removes what is in the directory but keeps the directory itself. If it cannot be opened, the
// iterator starts at its end and nothing happens; an entry that cannot be removed is passed over.
void emptyDirectory(const std::string& dir) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    std::error_code ignored;
    std::filesystem::remove_all(entry.path(), ignored);
  }
}

// Takes the name by value because it is lower-cased in place: "Photo.PNG" counts as a picture. The
// length test is strict, so a bare ".png" with nothing before it does not.
bool endsWithPictureExtension(std::string name) {
  // The unsigned char matters: tolower() is undefined for the negative values a plain char can
  // hold.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  for (const char* ext : {".png", ".jpg", ".jpeg"}) {
    const std::string e(ext);
    if (name.size() > e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0) return true;
  }
  return false;
}

// Depth first, the node itself before its children, so the first match in that order wins when a
// tag occurs more than once. Null in gives null out.
Node* findTag(Node* node, int tag) {
  if (!node) return nullptr;
  if (node->getTag() == tag) return node;
  for (Node* child : node->getChildren())
    if (Node* found = findTag(child, tag)) return found;
  return nullptr;
}

// A finger down and up at the centre of `node`'s box.
void tapCentre(Node* node) {
  // The director is given a point and not the node, so the node must be on screen and uncovered
  // there to get the touch. No time passes in here: the caller has to advance() before it looks at
  // the result.
  const Rect box = node->worldBoundingBox();
  Director& director = Director::instance();
  director.dispatchTouch(TouchPhase::Began, Vec2(box.midX(), box.midY()));
  director.dispatchTouch(TouchPhase::Ended, Vec2(box.midX(), box.midY()));
}

// Parents come before their children, and the child list is read only after the parent's visit.
// The copied list holds plain pointers, so a visitor must not destroy nodes that are still to be
// visited.
void walk(Node* node, const std::function<void(Node*)>& visit) {
  if (!node) return;
  visit(node);
  // A copy: nothing here changes the tree, but a visitor may create nodes elsewhere.
  const std::vector<Node*> children = node->getChildren();
  for (Node* child : children) walk(child, visit);
}

}  // namespace

// The order counts: bootableScreens() makes its field screens from these in turn, three per file.
const std::vector<std::string>& fieldSampleFiles() {
  static const std::vector<std::string> files = {"fields-sample.json", "fields-puzzle.json"};
  return files;
}

const std::string& companionsSampleFile() {
  static const std::string file = "companions-sample.json";
  return file;
}

// Built once, on the first call, and shared from then on. Several Screen fields change their
// meaning with the kind: `chapter` carries the form's kind for Signup, `file` a showcase, picker
// or button name, and `opened` the second state of a page. The matching show function is the one
// that reads them back.
const std::vector<Screen>& bootableScreens() {
  static const std::vector<Screen> screens = [] {
    // Screens whose name is put together at run time pass "" here and set the name afterwards.
    // With kInvalidTag showHome() touches nothing.
    const auto plain = [](const char* name, Screen::Kind kind, int tapTag = kInvalidTag) {
      Screen s;
      s.name = name;
      s.kind = kind;
      s.tapTag = tapTag;
      return s;
    };
    // The three home entries with a tag differ only in the menu button that showHome() taps, three
    // tags in a row from kFirstMenuTag.
    std::vector<Screen> s = {
        plain("splash", Screen::Kind::Splash),
        plain("home", Screen::Kind::Home),
        plain("home-history", Screen::Kind::Home, Home::kFirstMenuTag),
        plain("home-about", Screen::Kind::Home, Home::kFirstMenuTag + 1),
        plain("home-reset", Screen::Kind::Home, Home::kFirstMenuTag + 2),
    };
    // 0.2 s stops after 12 frames, while the dialog is still opening. 0.0 does not mean no time:
    // showHome() then takes the full kSettleSeconds.
    for (const auto& [name, seconds] : {std::pair{"reset-dialog-opening", 0.2}, std::pair{"reset-dialog", 0.0}}) {
      Screen r = plain(name, Screen::Kind::Home);
      r.command = "GoResetQuestions";
      r.commandSeconds = seconds;
      s.push_back(r);
    }
    Screen update = plain("home-update", Screen::Kind::Home);
    update.updateShare = 0.5;
    s.push_back(update);
    // Chapter numbers count from 1 here. A course without the chapter makes showCourse() fail with
    // an error, so being in this list does not promise that the screen can be shown.
    for (const int chapter : {1, 177}) {
      Screen r = plain("", Screen::Kind::Results);
      r.name = "chapter-results-" + std::to_string(chapter);
      r.chapter = chapter;
      s.push_back(r);
    }
    s.push_back(plain("results", Screen::Kind::Overview));
    s.push_back(plain("fixed-results", Screen::Kind::FixedResults));
    const std::pair<const char*, Screen::FieldState> states[] = {
        {"", Screen::FieldState::Idle}, {"-selected", Screen::FieldState::Selected}, {"-judged", Screen::FieldState::Judged}};
    for (const std::string& file : fieldSampleFiles()) {
      for (const auto& [suffix, state] : states) {
        Screen f;
        // The file's stem plus the state: "fields-sample.json" gives "fields-sample",
        // "fields-sample-selected" and "fields-sample-judged".
        f.name = file.substr(0, file.rfind('.')) + suffix;
        f.kind = Screen::Kind::Fields;
        f.file = file;
        f.fieldState = state;
        s.push_back(f);
      }
    }
    // One file serves all five. The state tells showCompanions() which button to tap and what must
    // have come of it.
    const std::pair<const char*, Screen::CompanionsState> companions[] = {
        {"companions", Screen::CompanionsState::Idle},
        {"companions-zoomed", Screen::CompanionsState::Zoomed},
        {"companions-text", Screen::CompanionsState::Text},
        {"companions-picture", Screen::CompanionsState::Picture},
        {"companions-girl", Screen::CompanionsState::Girl}};
    for (const auto& [name, state] : companions) {
      Screen c;
      c.name = name;
      c.kind = Screen::Kind::Companions;
      c.file = companionsSampleFile();
      c.companionsState = state;
      s.push_back(c);
    }
    for (const std::string& name : host::showcaseNames()) {
      Screen c = plain("", Screen::Kind::Showcase);
      c.name = "showcase-" + name;
      // The host knows the showcase by its bare name; the prefix is only in the screen's name.
      c.file = name;
      s.push_back(c);
    }
    for (int kind = 1; kind <= 5; ++kind) {
      Screen f = plain("", Screen::Kind::Signup);
      f.name = "signup-" + std::to_string(kind);
      // The form's kind, 1 to 5, travels in `chapter`.
      f.chapter = kind;
      s.push_back(f);
    }
    Screen address = plain("signup-1-address", Screen::Kind::Signup);
    address.chapter = 1;
    // Form kind 1 once more, this time with the opt-in box ticked so that the address picker is
    // open.
    address.opened = true;
    s.push_back(address);
    for (const std::string& name : host::pickerNames()) {
      Screen p = plain("", Screen::Kind::Picker);
      p.name = "picker-" + name;
      p.file = name;
      s.push_back(p);
    }
    // Of kind Home although it stands this late. Session::screens() looks for the first entry that
    // is neither Splash nor Home, so this one does not move the place where the questions go in.
    Screen share = plain("share", Screen::Kind::Home);
    share.command = "ShareApp";
    s.push_back(share);
    // `button` goes into Screen::file and `registered` into Screen::opened. An empty button leaves
    // the page as the command opened it.
    const struct {
      const char *name, *command, *button;
      bool registered;
    } pages[] = {{"info", "GoToInfo", "", false},
                 {"info-registered", "GoToInfo", "", true},
                 {"info-parents", "GoToInfo", "parents", false},
                 {"glossary", "GoToGlossary", "", false}};
    for (const auto& page : pages) {
      Screen i = plain(page.name, Screen::Kind::Info);
      i.command = page.command;
      i.file = page.button;
      i.opened = page.registered;
      s.push_back(i);
    }
    return s;
  }();
  return screens;
}

// Gives three screens for each question dictionary of the course, by chapter and then by place in
// the chapter. Without a course the list is empty.
std::vector<Screen> questionScreens(const PlistDictionary* course) {
  std::vector<int> chapters;
  if (course) {
    for (const auto& [key, value] : *course) {
      // Accepts "chapter" followed by one to nine digits without a leading zero: "chapter12"
      // passes, while "chapter", "chapter012" and "chapter1b" do not. The limit of 16 characters
      // leaves nine digits, at most 999999999, so the stoi() below can neither throw nor overflow
      // an int.
      if (key.size() <= 7 || key.compare(0, 7, "chapter") != 0 || key[7] == '0' || key.size() > 16) continue;
      if (key.find_first_not_of("0123456789", 7) != std::string::npos) continue;
      chapters.push_back(std::stoi(key.substr(7)));
    }
  }
  // By number and not by text, so that chapter 2 comes before chapter 10.
  std::sort(chapters.begin(), chapters.end());
  std::vector<Screen> out;
  for (const int n : chapters) {
    const PlistArray* list = CourseDatabase::chapterQuestions(course, n);
    // A chapter without a question list gives null and adds nothing. An entry that is no
    // dictionary is skipped, but its index is not given to the next one, so the number in the name
    // stays the true place in the list.
    for (std::size_t q = 0; list && q < list->count(); ++q) {
      if (!list->objectAtIndex<PlistDictionary>(q)) continue;
      for (const auto& [suffix, verdict] : {std::pair{"", Screen::Verdict::None},
                                            std::pair{"-good", Screen::Verdict::Right},
                                            std::pair{"-bad", Screen::Verdict::Wrong}}) {
        Screen s;
        // The chapter counts from 1 and the question from 0: the first question of chapter 3 gives
        // "question-3-0", "question-3-0-good" and "question-3-0-bad".
        s.name = "question-" + std::to_string(n) + "-" + std::to_string(q) + suffix;
        s.kind = Screen::Kind::Question;
        s.chapter = n;
        s.question = int(q);
        s.verdict = verdict;
        out.push_back(std::move(s));
      }
    }
  }
  return out;
}

// Only the list screens depend on the course. Without one, or without its "index", the levels,
// section, parents and islands screens are still added.
std::vector<Screen> menuScreens(const PlistDictionary* course) {
  std::vector<Screen> out;
  const auto add = [&](std::string name, Screen::Kind kind, int chapter = 0, int question = 0, bool opened = false) {
    Screen s;
    s.name = std::move(name);
    s.kind = kind;
    s.chapter = chapter;
    s.question = question;
    s.opened = opened;
    out.push_back(std::move(s));
  };
  const PlistDictionary* index = course ? course->dictionaryForKey("index") : nullptr;
  std::vector<int> groups;
  for (std::size_t i = 0; index && i < index->count(); ++i) {
    const std::string& key = index->entryAt(i).key;
    // Plain numbers of up to nine digits, which stoi() can hold. Refusing a leading zero also
    // refuses "0", so a group is at least 1 and g - 1 below is never negative.
    if (key.empty() || key.size() > 9 || key[0] == '0' || key.find_first_not_of("0123456789") != std::string::npos)
      continue;
    groups.push_back(std::stoi(key));
  }
  std::sort(groups.begin(), groups.end());
  for (const int g : groups) {
    add("list-" + std::to_string(g), Screen::Kind::List, g, 0);
    // The rows count groups from 0, the screens from 1. The -1 stands for no opened section, the
    // same pair showMenu() builds for question 0. The number in a name counts all rows, not just
    // the sections: if the third row of group 2 is a section, it becomes "list-2-3" with chapter 2
    // and question 3.
    const CourseIndexRows::Rows rows = CourseIndexRows::read(index, g - 1, {g - 1, -1});
    for (std::size_t e = 0; e < rows.rows.size(); ++e)
      if (rows.rows[e].section)
        add("list-" + std::to_string(g) + "-" + std::to_string(e + 1), Screen::Kind::List, g, int(e) + 1);
  }
  // Each page comes twice; the "-done" one has `opened` set, which makes showMenu() store chapters
  // as done before it builds the page.
  for (int page = 1; page <= 4; ++page) {
    add("levels-" + std::to_string(page), Screen::Kind::Levels, page);
    add("levels-" + std::to_string(page) + "-done", Screen::Kind::Levels, page, 0, true);
  }
  add("section", Screen::Kind::Section);
  add("section-open", Screen::Kind::Section, 0, 0, true);
  add("parents", Screen::Kind::Parents);
  add("islands", Screen::Kind::Islands);
  return out;
}

Screen sceneFileScreen(const std::string& sceneName) {
  Screen s;
  // The name serves twice, as the screen's name and as the key that showSceneFile() looks up in
  // the scene file.
  s.name = sceneName;
  s.kind = Screen::Kind::SceneFile;
  return s;
}

// Not a pure question: classifyDevice() changes the Application's global state, and the answer is
// read from there. After asking about another preset, launch() has to run before a screen is
// shown, since it classifies its own preset anew.
bool readsTabletCourse(const host::DevicePreset& preset) {
  Application::classifyDevice(Size(float(preset.width), float(preset.height)), preset.dpi);
  return Application::kivoEngineIsTablet != 0;
}

// No names means all presets. Otherwise the order of the names is kept, and a name given twice is
// taken twice. On an unknown name `out` holds the presets found before it, so use it only when the
// result is true.
bool selectPresets(const std::vector<std::string>& names, std::vector<host::DevicePreset>& out,
                   std::string& error) {
  out.clear();
  const auto& all = host::devicePresets();
  if (names.empty()) {
    out = all;
    return true;
  }
  for (const std::string& name : names) {
    const host::DevicePreset* found = host::findDevicePreset(name);
    if (!found) {
      error = "unknown device '" + name + "' (one of:";
      for (const auto& p : all) error += std::string(" ") + p.name;
      error += ")";
      return false;
    }
    out.push_back(*found);
  }
  return true;
}

// Works byte by byte, so a slash becomes an underscore ("a/b" gives "a_b") and a character of
// several bytes may become several of them. Different texts can end up as the same name.
std::string fileNamePart(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (!std::isalnum(u) && c != '-' && c != '_' && c != '.' && c != '#') c = '_';
  }
  // An empty name, "." and ".." cannot name a file; they become "_", "_." and "_..".
  if (out.empty() || out == "." || out == "..") out = "_" + out;
  return out;
}

// --- the session --------------------------------------------------------------------------------

Session::Session(const std::string& contentRoot, bool verbose) : contentRoot_(contentRoot) {
  // An empty root stays empty: with a slash added it would mean the root of the file system.
  if (!contentRoot_.empty() && contentRoot_.back() != '/') contentRoot_ += '/';
  // mkdtemp() writes the name it chose over the X's, hence an array and not a pointer to a
  // literal. When it fails the session still gets built, with error_ set and writable_ empty, so
  // the caller has to look at the error before launching.
  char pattern[] = "/tmp/lumaret-tools-XXXXXX";
  if (mkdtemp(pattern)) {
    writable_ = std::string(pattern) + "/";
  } else {
    error_ = "cannot make a temporary directory in /tmp";
  }
  // The sink is process-wide. Without `verbose` the engine's log lines are dropped, so that they
  // do not mix with a tool's own output.
  if (verbose) {
    setLogSink([](const std::string& line) { std::cerr << line << '\n'; });
  } else {
    setLogSink([](const std::string&) {});
  }
  // These hand out pointers to the session's own members, which the destructor takes back. A
  // second session made meanwhile would replace them, and its end would leave the first without
  // any.
  Clock::setCurrent(&clock_);
  SoundEngine::setShared(&sound_);
  PlatformBridge::setShared(&bridge_);
}

// The order matters. Scenes go first, because leaving one can still save into the writable
// directory, which has to exist until then. Caches and the autorelease pool follow, then the
// platform services that the teardown may still call, and the directory goes near the end.
Session::~Session() {
  Director::reset();
  Home::resetState();
  KivoDesigner::reset();
  resetLocalizedStrings();
  UserDefault::reset();
  TextureCache::instance().removeAll();
  FontCache::instance().purge();
  AutoreleasePool::current().drain();
  Application::resetState();
  Device::reset();
  // The objects behind these pointers are members and die when this destructor ends, so nothing
  // may find them afterwards.
  PlatformBridge::setShared(nullptr);
  SoundEngine::setShared(nullptr);
  Clock::setCurrent(nullptr);
  setLogSink(nullptr);
  // Empty when no temporary directory could be made; there is nothing to remove then.
  if (!writable_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(writable_, ignored);
  }
  // Nothing may make the removed directory again.
  FileUtils::reset();
}

// Puts the app back to a first start on the given preset: no scene, default settings, the seeded
// history and a fixed time. show() relies on this, and running it before each screen keeps one
// screen's taps and stored values out of the next.
void Session::launch(const host::DevicePreset& preset, const std::string& locale) {
  // What the last screen left: its exit saves the history and the settings into the old
  // directory, which is emptied next.
  Director::reset();
  Home::resetState();
  KivoDesigner::reset();
  resetLocalizedStrings();
  UserDefault::reset();
  // After the resets, so that what the old scenes left in the pool is freed before anything of the
  // new launch exists.
  AutoreleasePool::current().drain();
  Application::resetState();

  FileUtils& files = FileUtils::instance();
  files.setResourceRoot(contentRoot_);
  files.setWritablePath(writable_);
  emptyDirectory(writable_);
  // Has to come after the emptying, which would remove it, and before a home scene is made.
  FileUtils::writeFileAtomically(writable_ + Home::kStoreFileName, seededHistory());

  // Set anew at each launch, since advance() has moved the clock on for the last screen. The same
  // screen thus starts at the same instant each time.
  clock_.set(kNow);
  Device::setDPI(preset.dpi);
  Device::setLocale(locale);
  Director& director = Director::instance();
  const Size frame(float(preset.width), float(preset.height));
  director.setFrameSize(frame);
  director.markHasView();
  director.setAnimationInterval(kFrame);
  director.setContentScaleFactor(1);
  // Before the search paths, which follow the size class found here.
  Application::classifyDevice(frame, Device::getDPI());
  Application::applySearchPaths();
  // Another preset may find its pictures and fonts in another size-class folder.
  if (lastPreset_ != preset.name) {
    // Launches in a row on the same preset skip this and keep the pictures and fonts already
    // loaded.
    TextureCache::instance().removeAll();
    FontCache::instance().purge();
    lastPreset_ = preset.name;
  }
  // Last, because it takes the design sizes as they stand after the classification above.
  KivoDesigner::create(frame, Application::designSize, Application::designPositioningSize);
}

// Runs simulated time without waiting. The count is rounded to the nearest frame: 0.4 s gives 24
// frames, 2 s gives 120, and less than half a frame gives none. The clock moves before the loop
// runs, so code that reads it within a frame sees that frame's time. It stops early once the
// director has ended.
void Session::advance(double seconds) {
  Director& director = Director::instance();
  const long long frames = std::llround(seconds / kFrame);
  for (long long i = 0; i < frames && !director.isEnded(); ++i) {
    clock_.advance(kFrame);
    director.mainLoop(float(kFrame));
  }
}

// Launches the app to read the course through this preset's search paths, which ends whatever
// screen was showing. Launch again before showing one of the screens returned.
std::vector<Screen> Session::screens(const host::DevicePreset& preset, const std::string& locale) {
  launch(preset, locale);
  Application::initiateDatabase();
  // A copy: the insertions below must not reach the shared list.
  std::vector<Screen> out = bootableScreens();
  // The questions go right behind the leading splash and home screens, which puts them before
  // "chapter-results-1". The insertion makes this iterator invalid, so the menus below ask for
  // out.end() afresh.
  const auto afterHome = std::find_if(out.begin(), out.end(), [](const Screen& s) {
    return s.kind != Screen::Kind::Home && s.kind != Screen::Kind::Splash;
  });
  const std::vector<Screen> questions = questionScreens(Application::db.get());
  out.insert(afterHome, questions.begin(), questions.end());
  const std::vector<Screen> menus = menuScreens(Application::db.get());
  out.insert(out.end(), menus.begin(), menus.end());
  return out;
}

// Expects launch() to have run for the preset. True means that the screen stands in the director,
// settled or stopped at the moment it asks for; false comes with the reason in `error`.
bool Session::show(const Screen& screen, std::string& error) {
  Director& director = Director::instance();
  switch (screen.kind) {
    case Screen::Kind::Splash: {
      Scene* scene = Scene::create();
      if (StillSplash* layer = createAutoreleased<StillSplash>()) scene->addChild(layer);
      director.runWithScene(scene);
      director.drawScene();
      advance(kSettleSeconds);
      return true;
    }
    case Screen::Kind::Home:
      return showHome(screen, error);
    case Screen::Kind::SceneFile:
      return showSceneFile(screen, error);
    case Screen::Kind::Question:
      return showQuestion(screen, error);
    case Screen::Kind::Results:
    case Screen::Kind::Overview:
    case Screen::Kind::FixedResults:
      return showCourse(screen, error);
    case Screen::Kind::List:
    case Screen::Kind::Levels:
    case Screen::Kind::Section:
    case Screen::Kind::Parents:
    case Screen::Kind::Islands:
      return showMenu(screen, error);
    case Screen::Kind::Fields:
      return showFields(screen, error);
    case Screen::Kind::Companions:
      return showCompanions(screen, error);
    case Screen::Kind::Showcase:
    case Screen::Kind::Picker:
      return showShowcase(screen, error);
    case Screen::Kind::Signup:
      return showSignup(screen, error);
    case Screen::Kind::Info:
      return showInfo(screen, error);
  }
  // Reached only with a kind that none of the cases names; `error` is left as it was.
  return false;
}

// Boots home for one second and then does one thing at most, tried in this order: show the update
// bar, run a command, tap a menu button. A screen that asks for none of them just settles for the
// rest of kSettleSeconds.
bool Session::showHome(const Screen& screen, std::string& error) {
  Director& director = Director::instance();
  director.runWithScene(Home::scene());
  director.drawScene();
  advance(1.0);
  if (screen.updateShare >= 0) {
    // No addresses: the updater asks nothing, it only shows its bar.
    CollegeMenu* menu = Application::getMenu();
    // The menu comes with the home scene booted above. A missing menu and a failed updater end in
    // the same error.
    KivoAssetsManager* updater = menu ? KivoAssetsManager::create("", "") : nullptr;
    if (!updater) {
      error = "the content updater was not made";
      return false;
    }
    menu->addChild(updater, KivoAssetsManager::kZOrder, KivoAssetsManager::kTag);
    // The share becomes parts of a thousand: 0.5 reports 500 of 1000.
    updater->progress(static_cast<std::int64_t>(screen.updateShare * 1000), 1000);
    advance(kSettleSeconds - 1.0);
    return true;
  }
  if (!screen.command.empty()) {
    if (!Application::runCommand(screen.command, nullptr)) {
      error = "no press command '" + screen.command + "'";
      return false;
    }
    // "reset-dialog-opening" gets its 0.2 s here; a value of 0 falls back to the full two seconds.
    advance(screen.commandSeconds > 0 ? screen.commandSeconds : kSettleSeconds);
    return true;
  }
  if (screen.tapTag == kInvalidTag) {
    advance(kSettleSeconds - 1.0);
    return true;
  }
  // Searches the running scene only, so a node in the director's notification node would not be
  // found.
  Node* target = findTag(director.getRunningScene(), screen.tapTag);
  if (!target) {
    error = "no node with tag " + std::to_string(screen.tapTag) + " to touch";
    return false;
  }
  tapCentre(target);
  director.drawScene();
  advance(kSettleSeconds);
  return true;
}

// Serves showcases and pickers alike: `file` holds the name and the kind picks the host function.
// That function fills in `error` when it returns no scene.
bool Session::showShowcase(const Screen& screen, std::string& error) {
  Screen home;
  home.kind = Screen::Kind::Home;
  if (!showHome(home, error)) return false;
  engine::Scene* scene = screen.kind == Screen::Kind::Picker ? host::pickerScene(screen.file, error)
                                                               : host::showcaseScene(screen.file, error);
  if (!scene) return false;
  Application::pushNavigationScene(scene, Application::NavigationTransition::None);
  // Long enough for the wind to blow across the window.
  advance(screen.kind == Screen::Kind::Showcase ? kShowcaseSeconds : kSettleSeconds);
  return true;
}

bool Session::showSignup(const Screen& screen, std::string& error) {
  Screen home;
  home.kind = Screen::Kind::Home;
  if (!showHome(home, error)) return false;
  // `chapter` is the form's kind here, not a chapter.
  KivoForms* form = KivoForms::create(screen.chapter, 1, nullptr, nullptr);
  Scene* scene = KivoLayer::sceneWith(form);
  if (!scene) {
    error = "the sign-up form of kind " + std::to_string(screen.chapter) + " was not made";
    return false;
  }
  Application::pushNavigationScene(scene, Application::NavigationTransition::None);
  // The settling time is split in two, so that a picker opened in between still gets a second to
  // come in.
  advance(1.0);
  if (screen.opened) {
    // As a tap on the opt-in box does it.
    KivoButton* box = form->getOptinBox();
    if (!box) {
      error = "the sign-up form of kind " + std::to_string(screen.chapter) + " has no opt-in box";
      return false;
    }
    // The state is set first, because the form is only told that the touch has finished, not what
    // it changed.
    box->setState(true);
    form->touchFinished("optin", nullptr, nullptr);
    // Without this check the form alone would pass for the screen with the address picker.
    if (!form->isPickerShown()) {
      error = "ticking the opt-in box opened no address picker";
      return false;
    }
  }
  advance(kSettleSeconds - 1.0);
  return true;
}

bool Session::showInfo(const Screen& screen, std::string& error) {
  runHome();
  // After home has booted and before the command builds the page, which can then show its
  // registered state. The next launch() resets the settings, so the value does not carry over.
  if (screen.opened) UserDefault::instance().setIntegerForKey(PreschoolInfoCat::kRegisteredKey, 1);
  if (!Application::runCommand(screen.command, nullptr)) {
    error = "no press command '" + screen.command + "'";
    return false;
  }
  advance(kSettleSeconds);
  // Only "info-parents" names a button. The page must have settled first, since the tap goes to
  // where the button stands now.
  if (!screen.file.empty()) {
    Scene* running = Director::instance().getRunningScene();
    // The page has to be a direct child of the running scene under this tag. If it is not, the
    // search below finds nothing and the button's error is reported.
    auto* page = running ? dynamic_cast<PreschoolInfoCat*>(running->getChildByTag(PreschoolInfoCat::kLayerTag)) : nullptr;
    Node* button = nullptr;
    if (page)
      for (Node* child : page->getChildren())
        if (child->layoutElementName() == screen.file) button = child;
    if (!button) {
      error = "the page has no button '" + screen.file + "'";
      return false;
    }
    tapCentre(button);
    advance(kSettleSeconds);
  }
  return true;
}

// True only while a web view is up and the bridge has recorded the call that showed it. Otherwise
// `box` keeps its old value.
bool shownWebView(const RecordingPlatformBridge& bridge, Rect& box) {
  const RecordingPlatformBridge::Call* shown = bridge.last(RecordingPlatformBridge::Op::ShowWebView);
  if (!bridge.isWebViewShown() || !shown) return false;
  box = Rect(shown->x, shown->y, shown->width, shown->height);
  return true;
}

// Makes a node that marks where the platform would lay its web view, which is no part of the
// engine's own tree: a pale panel, a border and the address. It is not added to a scene; the
// RefPtr keeps it alive for the caller. Null when no web view is shown or its box has no area.
RefPtr<Node> webViewPlace(const RecordingPlatformBridge& bridge, Size window) {
  Rect box;
  if (!shownWebView(bridge, box) || box.size.width <= 0 || box.size.height <= 0) return nullptr;
  RefPtr<Node> place = Node::create();
  // The recorded box counts y downwards from the top, the engine upwards from the bottom. In a
  // window 800 high, a box at y 100 with height 300 starts at 800 - 100 - 300 = 400.
  const float x = box.origin.x, y = window.height - box.origin.y - box.size.height;  // y-up
  const float w = box.size.width, h = box.size.height, border = 3;
  LayerColor* panel = LayerColor::create(Color4B(250, 250, 246, 235), w, h);
  panel->setPosition(x, y);
  place->addChild(panel);
  // Bottom, top, left and right, drawn inside the box so that the outline does not make it look
  // larger.
  const Rect edges[] = {{x, y, w, border}, {x, y + h - border, w, border}, {x, y, border, h}, {x + w - border, y, border, h}};
  for (const Rect& e : edges) {
    LayerColor* line = LayerColor::create(Color4B(120, 120, 130, 255), e.size.width, e.size.height);
    line->setPosition(e.origin);
    place->addChild(line);
  }
  // Follows the window's shorter side but stays readable: 768 gives 16, while 320 would give less
  // than 7 and is raised to 11.
  const float fontSize = std::max(11.0f, std::min(window.width, window.height) / 48);
  // The address wraps at the panel's width: the service's is long.
  if (Label* address = Label::create(bridge.webViewUrl(), "DejaVuSans.ttf", fontSize, Size(std::max(1.0f, w - 24), 0),
                                     TextHAlignment::Left)) {
    address->setColor(Color3B{70, 70, 80});
    // Anchored at its top left, 12 in from the panel's corner, so that wrapped lines grow
    // downwards. The width of w - 24 leaves the same 12 on the right, and the lower bound of 1
    // keeps it positive in a very narrow box.
    address->setAnchorPoint(Vec2(0, 1));
    address->setPosition(x + 12, y + h - 12);
    place->addChild(address);
  }
  return place;
}

// Lays out one scene of the scene file by itself, without home or any app logic: the file's keys
// say which elements there are, and each becomes a picture or a label.
bool Session::showSceneFile(const Screen& screen, std::string& error) {
  PlistDictionary* scene = KivoDesigner::sceneDictionary(screen.name);
  if (!scene) {
    error = "the scene file has no scene '" + screen.name + "'";
    return false;
  }
  std::vector<std::string> elements;
  // An element may be named in one group only, so both are read. The names keep the order of the
  // file, Positions first, and one that is in both is taken once. The "*" key is no element.
  for (const char* group : {"Positions", "Sizes"}) {
    const PlistDictionary* entries = scene->dictionaryForKey(group);
    if (!entries) continue;
    for (std::size_t i = 0; i < entries->count(); ++i) {
      const std::string& name = entries->entryAt(i).key;
      if (name != "*" && std::find(elements.begin(), elements.end(), name) == elements.end()) elements.push_back(name);
    }
  }
  Director& director = Director::instance();
  const Size win = director.getWinSize();
  Scene* root = Scene::create();
  LayerColor* layer = LayerColor::create(Color4B(96, 96, 104, 255), win.width, win.height);
  root->addChild(layer);
  for (const std::string& element : elements) {
    Node* node = nullptr;
    // The name decides the node: with a picture extension it is a sprite, otherwise a label
    // showing the text found for that name.
    if (endsWithPictureExtension(element)) {
      node = KivoSpriteNode::create(layer, screen.name, element, false);
    } else {
      node = KivoLabelNode::create(layer, screen.name, element, localizedString(element, "preview"),
                                   TextHAlignment::Center);
    }
    // An element whose node could not be made is left out, and the rest of the scene is still
    // shown.
    if (node) layer->addChild(node);
  }
  director.runWithScene(root);
  director.drawScene();
  advance(kFrame);
  return true;
}

bool Session::showCourse(const Screen& screen, std::string& error) {
  Application::initiateDatabase();
  // As the learner reaches them: over the home screen, whose overlay they switch off.
  runHome();
  Scene* scene = nullptr;
  if (screen.kind == Screen::Kind::Results) {
    // Checked before the scene is built, so that a missing chapter is reported as such.
    if (!CourseDatabase::chapterQuestions(Application::db.get(), screen.chapter)) {
      error = "the course has no chapter " + std::to_string(screen.chapter);
      return false;
    }
    // The screen counts chapters from 1, the scene from 0: 177 goes in as 176.
    scene = CourseScenes::resultsScene(screen.chapter - 1, 0);
  } else if (screen.kind == Screen::Kind::Overview) {
    scene = Results::scene();
  } else {
    scene = PreschoolResults::scene();
  }
  if (!scene) {
    error = "the scene could not be made";
    return false;
  }
  Application::pushNavigationScene(scene, Application::NavigationTransition::None);
  advance(kSettleSeconds);
  return true;
}

bool Session::showMenu(const Screen& screen, std::string& error) {
  Application::initiateDatabase();
  runHome();
  Scene* scene = nullptr;
  switch (screen.kind) {
    case Screen::Kind::List:
      // Both numbers drop by one: "list-2-3" asks for group 1 with {1, 2}. Question 0 becomes -1,
      // no section opened.
      scene = AlternanceLevelsMenu::scene(screen.chapter - 1, {screen.chapter - 1, screen.question - 1});
      break;
    case Screen::Kind::Levels:
      if (screen.opened) {
        // Stored before the scene is made, so that the page finds it. Page 1 marks chapters 1 and
        // 5, page 4 marks 4 and 8.
        UserDefault::instance().setIntegerForKey("chapter-done-" + std::to_string(screen.chapter), 1);
        UserDefault::instance().setIntegerForKey("chapter-done-" + std::to_string(screen.chapter + 4), 1);
      }
      scene = PreschoolLevelsMenu::scene(screen.chapter - 1);
      break;
    case Screen::Kind::Section:
      scene = SpecialSection::scene("essentials");
      break;
    case Screen::Kind::Parents:
      scene = SpecialSectionParents::scene("parents");
      break;
    // show() sends five kinds here and four have their own case, so this is Islands.
    default:
      scene = FoliaIslandsPreview::scene();
      break;
  }
  if (!scene) {
    error = "the scene could not be made";
    return false;
  }
  Application::pushNavigationScene(scene, Application::NavigationTransition::None);
  advance(kSettleSeconds);
  // Opening a level takes a real tap on the settled page, unlike the done levels above, which are
  // stored beforehand.
  if (screen.kind == Screen::Kind::Section && screen.opened) {
    Node* level = findTag(Director::instance().getRunningScene(), SpecialSection::kFirstLevelTag);
    if (!level) {
      error = "the section page has no level to open";
      return false;
    }
    tapCentre(level);
    advance(kSettleSeconds);
  }
  return true;
}

bool Session::showFields(const Screen& screen, std::string& error) {
  const std::string path = FileUtils::instance().fullPathForFilename(screen.file);
  // Looked up before home is booted, so a missing file fails at once.
  if (path.empty()) {
    error = "the content has no " + screen.file;
    return false;
  }
  // As the host opens it: over the home screen, which makes the menu overlay with the keyboard.
  runHome();
  std::string reason;
  Scene* scene = FieldTestScene::sceneWithFile(path, reason);
  if (!scene) {
    error = screen.file + ": " + reason;
    return false;
  }
  Application::pushNavigationScene(scene, Application::NavigationTransition::None);
  advance(kSettleSeconds);
  // Asks the director again instead of trusting the push: only a layer in the running scene is
  // really on show.
  FieldTestScene* fields = runningFieldTestScene();
  if (!fields) {
    error = "the field test scene did not show";
    return false;
  }
  // Judged builds on Selected: it takes the same selection below and then has it judged.
  if (screen.fieldState == Screen::FieldState::Idle) return true;
  // What a tap selects: boxes, holes and puzzle places take no touches.
  for (const RefPtr<PreschoolField>& field : fields->getFields())
    if (!field->isDisabled() && !field->isDrag() && field->isClickable()) field->setCheck(true);
  advance(kSettleSeconds);
  if (screen.fieldState == Screen::FieldState::Judged) {
    fields->judge(true);
    advance(kSettleSeconds);
  }
  return true;
}

bool Session::showQuestion(const Screen& screen, std::string& error) {
  Application::initiateDatabase();
  const std::string pair = std::to_string(screen.chapter) + ":" + std::to_string(screen.question);
  const PlistArray* list = CourseDatabase::chapterQuestions(Application::db.get(), screen.chapter);
  // The full check comes first because loadScene() reports nothing back here. The sign is tested
  // before the cast, which would turn -1 into a huge index.
  if (!list || screen.chapter < 1 || screen.question < 0 || std::size_t(screen.question) >= list->count() ||
      !list->objectAtIndex<PlistDictionary>(std::size_t(screen.question))) {
    error = "the course has no question " + pair;
    return false;
  }
  // As the host opens one: over the home screen, whose menu overlay holds the keyboard.
  runHome();
  // Only the chapter is brought down to a count from 0; the question already counts that way.
  Application::loadScene("Questions", screen.chapter - 1, screen.question);
  advance(kSettleSeconds);
  Question* question = runningQuestion();
  if (!question) {
    error = "question " + pair + " was not built";
    return false;
  }
  if (screen.verdict != Screen::Verdict::None) {
    question->operationFinal(screen.verdict == Screen::Verdict::Right);
    // While the frame animation plays and the coloured background fades in.
    advance(kVerdictSeconds);
  }
  return true;
}

// Boots home and gives it 60 frames; callers then push their own scene on top. One frame is drawn
// before the clock starts to move.
void Session::runHome() {
  Director& director = Director::instance();
  director.runWithScene(Home::scene());
  director.drawScene();
  advance(1.0);
}

bool Session::showCompanions(const Screen& screen, std::string& error) {
  const std::string path = FileUtils::instance().fullPathForFilename(screen.file);
  if (path.empty()) {
    error = "the content has no " + screen.file;
    return false;
  }
  // Over the home screen, whose menu overlay gets the scene's panel and buttons.
  runHome();
  CompanionsTestFile file;
  std::string reason;
  if (!loadCompanionsFile(path, file, reason)) {
    error = screen.file + ": " + reason;
    return false;
  }
  // Changes the loaded copy only, and has to happen before the scene is made from it.
  if (screen.companionsState == Screen::CompanionsState::Picture) file.explanation = kCompanionsPictureExplanation;
  Scene* scene = CompanionsTestScene::scene(file);
  if (!scene) {
    error = screen.file + ": the scene could not be made";
    return false;
  }
  Application::pushNavigationScene(scene, Application::NavigationTransition::None);
  advance(kSettleSeconds);
  CompanionsTestScene* layer = runningCompanionsTestScene();
  if (!layer) {
    error = "the companions test scene did not show";
    return false;
  }
  // Finds the node by its layout names, taps it and lets the result settle. On failure it has
  // already set `error`, so callers just return false.
  const auto tap = [&](const char* scene, const char* element) {
    Node* node = host::HeadlessRunner::findLaidOutNode(scene, element);
    if (!node) {
      error = std::string("no visible ") + scene + " / " + element + " to tap";
      return false;
    }
    tapCentre(node);
    advance(kSettleSeconds);
    return true;
  };
  FoliaExplanation* panel = layer->getPanel();
  // Asks for the kind of content too, so that "companions-picture" cannot pass with a panel that
  // shows only text, nor the text screen with a picture.
  const auto panelShows = [&](bool picture) {
    if (panel->isOpen() && panel->getOpenName() == "explanation" && (panel->getPicture() != nullptr) == picture)
      return true;
    error = std::string("the explanation button did not open the panel with its ") + (picture ? "picture" : "text");
    return false;
  };
  switch (screen.companionsState) {
    case Screen::CompanionsState::Idle:
      return true;
    case Screen::CompanionsState::Zoomed:
      if (!tap(CompanionsTestScene::kButtonScene, "zoomin")) return false;
      if (layer->getImageBox()->isZoomed()) return true;
      error = "the zoom-in button did not zoom the picture";
      return false;
    case Screen::CompanionsState::Text:
      return tap(CompanionsTestScene::kButtonScene, "explanationicon") && panelShows(false);
    case Screen::CompanionsState::Picture:
      return tap(CompanionsTestScene::kButtonScene, "explanationicon") && panelShows(true);
    case Screen::CompanionsState::Girl: {
      if (!tap(PreschoolMascot::kHolderScene, PreschoolMascot::kHolderElement)) return false;
      const PreschoolMascot* mascot = layer->getMascot();
      // The gender value alone would not do: the girl must be the one shown and the boy hidden.
      if (mascot->getGender() == 1 && mascot->getGirl()->isShown() && !mascot->getBoy()->isShown()) return true;
      error = "a tap on the companion did not turn it to the girl";
      return false;
    }
  }
  return false;
}

// Looks among the running scene's direct children only. Null until the scene has come up, which is
// why callers advance() first.
CompanionsTestScene* Session::runningCompanionsTestScene() {
  Scene* scene = Director::instance().getRunningScene();
  return scene ? dynamic_cast<CompanionsTestScene*>(scene->getChildByTag(CompanionsTestScene::kLayerTag)) : nullptr;
}

// The question may lie anywhere in the tree. The walk has no early end, so `found` is tested to
// keep the first one met.
Question* Session::runningQuestion() {
  Question* found = nullptr;
  walk(Director::instance().getRunningScene(), [&](Node* node) {
    if (!found) found = dynamic_cast<Question*>(node);
  });
  return found;
}

FieldTestScene* Session::runningFieldTestScene() {
  Scene* scene = Director::instance().getRunningScene();
  return scene ? dynamic_cast<FieldTestScene*>(scene->getChildByTag(FieldTestScene::kLayerTag)) : nullptr;
}

// The notification node is no child of the running scene, so what hangs on it, such as an overlay,
// needs a walk of its own. Either of the two may be null.
void Session::forEachNode(const std::function<void(Node*)>& visit) {
  Director& director = Director::instance();
  walk(director.getRunningScene(), visit);
  walk(director.getNotificationNode(), visit);
}

// Visits the bottom scene when another lies over it. When the bottom scene is itself the running
// one it visits nothing, so a caller that also uses forEachNode() does not meet its nodes twice.
// Scenes between the bottom and the top are not visited.
void Session::forEachCoveredNode(const std::function<void(Node*)>& visit) {
  Director& director = Director::instance();
  Scene* root = director.rootScene();
  if (root != director.getRunningScene()) walk(root, visit);
}

// Starts with the node itself, and one of the two names is enough. Null when nothing up to the
// root was laid out by name.
Node* Session::laidOutAncestor(Node* node) {
  for (; node; node = node->getParent())
    if (!node->layoutSceneName().empty() || !node->layoutElementName().empty()) return node;
  return nullptr;
}

// One hidden ancestor hides the node. Only the visible flags count: a node outside the window or
// fully transparent still passes.
bool Session::isShown(const Node* node) {
  for (; node; node = node->getParent())
    if (!node->isVisible()) return false;
  return true;
}

}  // namespace tools
