#include "tools/ContentCheck.h"

#include <algorithm>
#include <functional>
#include <map>
#include <ostream>
#include <set>

#include "engine/io/FileUtils.h"
#include "engine/io/Plist.h"
#include "engine/platform/Device.h"
#include "engine/render/TextureCache.h"
#include "engine/text/FontCache.h"
#include "engine/text/Label.h"
#include "source/course/CourseDatabase.h"
#include "source/exercise/CompanionsTestScene.h"
#include "source/exercise/FieldTestScene.h"
#include "source/layout/KivoDesigner.h"
#include "source/layout/KivoNode.h"
#include "source/shell/Application.h"
#include "source/shell/Localization.h"
#include "engine/scene/Director.h"
#include "source/widgets/KivoButton.h"
#include "source/widgets/KivoLabelNode.h"
#include "source/widgets/KivoSpriteNode.h"
#include "tools/CourseCheck.h"
#include "tools/ToolSession.h"

namespace tools {

using namespace engine;

namespace {

void walkTree(Node* node, const std::function<void(Node*)>& visit) {
  visit(node);
  const std::vector<Node*> children = node->getChildren();
  for (Node* child : children) walkTree(child, visit);
}

std::string relativeTo(const std::string& root, const std::string& path) {
  return path.compare(0, root.size(), root) == 0 ? path.substr(root.size()) : path;
}

// Listens to the lookups while screens are built and turns what they miss into lines. Misses
// of the scene file are complete as they come; pictures, fonts and texts are first held, then
// given to the node that shows them when the screen is walked.
class Collector {
 public:
  explicit Collector(std::string contentRoot) : contentRoot_(std::move(contentRoot)) {
    KivoDesigner::setMissSink([this](const KivoDesigner::Miss& m) { sceneMiss(m); });
    TextureCache::instance().setFailureSink(
        [this](const std::string& file, const char* reason) { pictures_.emplace(file, reason); });
    FontCache::instance().setFailureSink(
        [this](const std::string& font, const char* reason) { fonts_.emplace(font, reason); });
    setLocalizedStringMissSink([this](const std::string& key, const std::string& file) {
      if (file.empty()) {
        noStringsFile_ = true;
      } else {
        strings_.emplace(key, file);
      }
    });
  }
  ~Collector() {
    KivoDesigner::setMissSink(nullptr);
    TextureCache::instance().setFailureSink(nullptr);
    FontCache::instance().setFailureSink(nullptr);
    setLocalizedStringMissSink(nullptr);
  }
  Collector(const Collector&) = delete;
  Collector& operator=(const Collector&) = delete;

  // A launch happened: the scene file it read names the lines of this boot.
  void launched() {
    const std::string& path = KivoDesigner::sceneFilePath();
    if (path.empty()) {
      sceneFile_ = KivoDesigner::kSceneFile;
      lines_.insert(sceneFile_ + ": - / -: scene file (not found)");
    } else {
      sceneFile_ = relativeTo(contentRoot_, path);
    }
  }

  void beginScreen(const std::string& screen) {
    screen_ = screen;
    pictures_.clear();
    fonts_.clear();
    strings_.clear();
    noStringsFile_ = false;
  }

  void screenFailed(const std::string& reason) { lines_.insert(screen_ + ": cannot be shown: " + reason); }

  // Checks every laid-out node of the screen and gives the held misses to their nodes; what no
  // node claims is the screen's.
  void endScreen() {
    // Pictures not drawn yet are decoded now, so that a broken one is told before the walk.
    TextureCache::instance().decodePending();
    std::set<std::string> claimedPictures, claimedFonts;
    const auto visit = [&](Node* n) {
      // A node of no scene is placed by code (the keyboard's keys).
      if (auto* node = dynamic_cast<KivoNode*>(n); node && !node->layoutSceneName().empty()) {
        ++nodes_;
        scenes_.insert(node->layoutSceneName());
        checkNode(node, claimedPictures);
      }
      auto* label = dynamic_cast<Label*>(n);
      if (!label) return;
      const std::string owner = ownerOf(label);
      if (auto it = fonts_.find(label->getFontName()); it != fonts_.end()) {
        lines_.insert(it->first + ": " + owner + ": font file (" + it->second + ")");
        claimedFonts.insert(it->first);
      }
      if (auto it = strings_.find(label->getString()); it != strings_.end()) {
        lines_.insert(it->second + ": " + owner + ": strings key \"" + it->first + "\"");
      }
    };
    Session::forEachNode(visit);
    // What a covered screen loaded is its own nodes' (a field sample is opened over the home screen).
    Session::forEachCoveredNode(visit);
    const std::string unbound = "<" + screen_ + "> / -";
    for (const auto& [file, reason] : pictures_)
      if (!claimedPictures.count(file)) lines_.insert(file + ": " + unbound + ": picture file (" + reason + ")");
    for (const auto& [font, reason] : fonts_)
      if (!claimedFonts.count(font)) lines_.insert(font + ": " + unbound + ": font file (" + reason + ")");
    // A key that no text shows may be a picture name asked for its localised variant, which
    // falls back to itself by rule: only keys shown as texts count.
    if (noStringsFile_)
      lines_.insert("Localized_" + localizationName() + ": " + unbound + ": strings file (none could be read)");
  }

  // The buttons of the running scene that lie under the web view the platform shows, where
  // the view would take their touches.
  void checkWebView(const RecordingPlatformBridge& bridge) {
    Rect shown;
    if (!shownWebView(bridge, shown)) return;
    const float height = Director::instance().getWinSize().height;
    const Rect view(shown.origin.x, height - shown.origin.y - shown.size.height, shown.size.width, shown.size.height);
    const auto place = [](const Rect& r, float windowHeight) {
      return "[" + std::to_string(int(r.origin.x)) + ", " + std::to_string(int(windowHeight - r.maxY())) + ", " +
             std::to_string(int(r.size.width)) + ", " + std::to_string(int(r.size.height)) + "]";
    };
    const auto visit = [&](Node* n) {
      auto* button = dynamic_cast<KivoButton*>(n);
      if (!button || !Session::isShown(button) || !button->getNormalPicture()) return;
      const Rect box = button->worldBoundingBox();
      if (!box.intersectsRect(view)) return;
      lines_.insert(sceneFile_ + ": " + button->layoutSceneName() + " / " + button->layoutElementName() +
                    ": button under the web view (" + place(box, height) + " under " + place(view, height) + ")");
    };
    if (Scene* running = Director::instance().getRunningScene()) walkTree(running, visit);
  }

  // A line found outside the screens (the course databases').
  void add(std::string line) { lines_.insert(std::move(line)); }

  const std::set<std::string>& lines() const { return lines_; }
  long nodes() const { return nodes_; }
  const std::set<std::string>& scenes() const { return scenes_; }

 private:
  void sceneMiss(const KivoDesigner::Miss& m) {
    const bool scene = m.what == "scene";
    lines_.insert(sceneFile_ + ": " + m.scene + " / " + (scene || m.element.empty() ? "-" : m.element) + ": " + m.what);
  }

  std::string ownerOf(Node* node) const {
    Node* owner = Session::laidOutAncestor(node);
    return owner ? owner->layoutSceneName() + " / " + owner->layoutElementName() : "<" + screen_ + "> / -";
  }

  void checkNode(KivoNode* node, std::set<std::string>& claimedPictures) {
    unsigned needs = 0;
    // positionElement always leaves a size (the parent's at least) or a place: a node with
    // neither was never laid out from the file, and needs no position.
    bool laidOut = !node->getContentSize().isZero() || !(node->getLaidOutPosition() == Vec2());
    // A picture that failed has no sprite, or (when its decoding was deferred) a blank one.
    if (auto* picture = dynamic_cast<KivoSpriteNode*>(node);
        picture && (!picture->sprite() || pictures_.count(node->layoutElementName()))) {
      if (!picture->sprite()) laidOut = false;  // its picture failed; that is the gap
      auto it = pictures_.find(node->layoutElementName());
      if (it != pictures_.end()) {
        lines_.insert(it->first + ": " + node->layoutSceneName() + " / " + node->layoutElementName() +
                      ": picture file (" + it->second + ")");
        claimedPictures.insert(it->first);
      }
    }
    if (laidOut) needs |= KivoDesigner::kNeedsPosition;
    if (dynamic_cast<KivoLabelNode*>(node)) needs |= KivoDesigner::kNeedsSize | KivoDesigner::kNeedsStyle;
    PlistDictionary* scene = node->getDimensions() ? node->getDimensions()->getSceneDictionary() : nullptr;
    KivoDesigner::checkElement(scene, node->layoutSceneName(), node->layoutElementName(), needs);
  }

  std::string contentRoot_;
  std::string sceneFile_ = KivoDesigner::kSceneFile;
  std::string screen_;
  std::set<std::string> lines_, scenes_;
  long nodes_ = 0;
  std::map<std::string, std::string> pictures_, fonts_, strings_;  // name -> reason / strings file
  bool noStringsFile_ = false;
};

// The entries of a field file that the field test scene could not build (it skips them).
void checkFieldEntries(const Screen& screen, const std::string& contentRoot, Collector& collector) {
  const FieldTestScene* scene = Session::runningFieldTestScene();
  if (screen.kind != Screen::Kind::Fields || !scene) return;
  const std::string file = relativeTo(contentRoot, FileUtils::instance().fullPathForFilename(screen.file));
  const FieldTestFile& read = scene->getFile();
  // A puzzle's entries are its pieces, tagged after its six places.
  const int first = FieldTestScene::kFirstFieldTag + (read.puzzle ? FieldTestScene::kPuzzlePieces : 0);
  for (std::size_t i = 0; i < read.definitions.size(); ++i) {
    if (scene->fieldWithTag(first + int(i))) continue;
    std::string definition = read.definitions[i];
    if (definition.size() > 60) definition = definition.substr(0, 57) + "...";
    collector.add(file + ": " + FieldTestScene::kSceneName + " / entry " + std::to_string(i) +
                  ": field cannot be built from " + definition);
  }
}

// The sound a companions file names, which the scene plays only when its area is tapped.
void checkCompanionsSound(const Screen& screen, const std::string& contentRoot, Collector& collector) {
  const CompanionsTestScene* scene = Session::runningCompanionsTestScene();
  if (screen.kind != Screen::Kind::Companions || !scene || scene->getFile().sound.empty()) return;
  const std::string sound = "content/" + scene->getFile().sound;
  if (!FileUtils::instance().fullPathForFilename(sound).empty()) return;
  const std::string file = relativeTo(contentRoot, FileUtils::instance().fullPathForFilename(screen.file));
  collector.add(file + ": companions / sound: file " + sound + " (not found)");
}

// The name a screen's unclaimed gaps are told under: the states of one test file load the same
// pictures, so their gaps are told once, by the file.
std::string gapGroup(const Screen& screen) {
  switch (screen.kind) {
    case Screen::Kind::Fields:
      return screen.file.substr(0, screen.file.rfind('.'));
    case Screen::Kind::Companions:
      return "companions";
    case Screen::Kind::Question:
      // The feedback is the same for every question: what it lacks is told once. What a
      // question itself lacks is told by its unjudged screen.
      return screen.verdict == Screen::Verdict::None ? screen.name : "judged question";
    default:
      return screen.name;
  }
}

// A filter's name stands for the screen of that name and the screens named on from it by "-".
bool namesScreen(const std::string& filterName, const std::string& screen) {
  return screen.compare(0, filterName.size(), filterName) == 0 &&
         (screen.size() == filterName.size() || screen[filterName.size()] == '-');
}

// The locales among the usual ones whose language has a strings file in the content (the
// search order of the last launch).
std::vector<std::string> localesWithStrings() {
  static const char* const candidates[] = {"en", "zh", "fr", "it", "de", "es", "ru", "ko", "ja", "hu", "pt", "ar"};
  std::vector<std::string> out;
  std::set<std::string> codes;
  for (const char* locale : candidates) {
    const std::string code = localizationNameForLanguage(Device::languageNumberForLocale(locale));
    if (!codes.insert(code).second) continue;
    if (!FileUtils::instance().fullPathForFilename("Localized_" + code).empty()) out.push_back(locale);
  }
  return out;
}

// Both course databases, each at the search order of the checked presets that read it (or of
// the first preset that does, when none of those is checked).
void checkCourses(Session& session, const std::vector<host::DevicePreset>& presets, const std::string& locale,
                  Collector& collector, CheckResult& result) {
  std::vector<host::DevicePreset> coursePresets = presets;
  for (const bool tablet : {true, false}) {
    if (std::any_of(presets.begin(), presets.end(), [&](const auto& p) { return readsTabletCourse(p) == tablet; }))
      continue;
    for (const host::DevicePreset& p : host::devicePresets()) {
      if (readsTabletCourse(p) == tablet) {
        coursePresets.push_back(p);
        break;
      }
    }
  }
  std::map<std::string, RefPtr<PlistValue>> trees;  // by path; null: not a property list
  const CourseFileFinder finder = [](const std::string& name) { return FileUtils::instance().isFileExist(name); };
  for (const host::DevicePreset& preset : coursePresets) {
    session.launch(preset, locale);
    const std::string name = CourseDatabase::fileName(Application::kivoEngineIsTablet != 0);
    const std::string path = FileUtils::instance().fullPathForFilename(name);
    if (path.empty()) {
      collector.add(name + ": - / -: course database (not found)");
      continue;
    }
    const bool first = !trees.count(path);
    if (first) {
      std::vector<uint8_t> bytes;
      trees[path] = FileUtils::readFile(path, bytes) ? parsePlist(bytes.data(), bytes.size()) : nullptr;
    }
    const CourseCheckResult checked =
        checkCourseDatabase(trees[path].get(), relativeTo(session.contentRoot(), path), finder);
    for (const std::string& line : checked.lines) collector.add(line);
    if (first) {
      ++result.databases;
      result.questions += checked.questions;
    }
  }
}

}  // namespace

bool screenIsSelected(const std::string& name, const std::vector<std::string>& filter) {
  return filter.empty() ||
         std::any_of(filter.begin(), filter.end(), [&](const std::string& f) { return namesScreen(f, name); });
}

CheckResult runContentCheck(const CheckOptions& options) {
  CheckResult result;
  std::vector<host::DevicePreset> presets;
  if (!selectPresets(options.devices, presets, result.error)) return result;
  if (!FileUtils::isDirectoryExist(options.contentRoot)) {
    result.error = "no content folder at " + options.contentRoot;
    return result;
  }
  Session session(options.contentRoot, options.verbose);
  if (!session.ok()) {
    result.error = session.error();
    return result;
  }
  std::vector<std::string> locales = options.locales.empty() ? std::vector<std::string>{"en"} : options.locales;
  if (options.allLanguages) {
    session.launch(presets.front(), locales.front());
    for (const std::string& l : localesWithStrings())
      if (std::find(locales.begin(), locales.end(), l) == locales.end()) locales.push_back(l);
  }

  Collector collector(session.contentRoot());
  std::set<std::string> booted;
  // The filter's names that no screen checked answers to.
  std::set<std::string> unmatched(options.screens.begin(), options.screens.end());
  for (const std::string& locale : locales) {
    for (const host::DevicePreset& preset : presets) {
      // Each preset boots the questions of the course it reads.
      for (const Screen& screen : session.screens(preset, locale)) {
        if (!options.judged && screen.verdict != Screen::Verdict::None) continue;
        if (!screenIsSelected(screen.name, options.screens)) continue;
        std::erase_if(unmatched, [&](const std::string& f) { return namesScreen(f, screen.name); });
        booted.insert(screen.name);
        session.launch(preset, locale);
        collector.launched();
        collector.beginScreen(gapGroup(screen));
        std::string error;
        if (!session.show(screen, error)) collector.screenFailed(error);
        checkFieldEntries(screen, session.contentRoot(), collector);
        checkCompanionsSound(screen, session.contentRoot(), collector);
        collector.checkWebView(session.bridge());
        collector.endScreen();
      }
    }
  }
  // A misspelt name would otherwise pass as a check with nothing missing.
  if (!unmatched.empty()) {
    result.error = "no screen checked is named '" + *unmatched.begin() + "'";
    return result;
  }
  checkCourses(session, presets, locales.front(), collector, result);
  result.lines.assign(collector.lines().begin(), collector.lines().end());
  result.presets = int(presets.size());
  result.screens = int(booted.size());
  result.locales = int(locales.size());
  result.nodes = collector.nodes();
  result.scenes.assign(collector.scenes().begin(), collector.scenes().end());
  return result;
}

int printCheckResult(const CheckResult& result, std::ostream& out, std::ostream& err) {
  if (!result.error.empty()) {
    err << "lumaret-tools check: " << result.error << '\n';
    return 2;
  }
  for (const std::string& line : result.lines) out << line << '\n';
  if (!result.lines.empty()) {
    err << "content check: " << result.lines.size() << (result.lines.size() == 1 ? " gap" : " gaps") << '\n';
    return 1;
  }
  out << "content check: nothing missing (" << result.presets << " presets x " << result.screens << " screens in "
      << result.locales << (result.locales == 1 ? " language, " : " languages, ") << result.nodes
      << " laid-out nodes checked; " << result.databases
      << (result.databases == 1 ? " course database, " : " course databases, ") << result.questions << " questions)\n";
  return 0;
}

}  // namespace tools
