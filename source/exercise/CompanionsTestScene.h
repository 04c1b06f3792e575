#pragma once
// A stand-in question for trying the question companions out, all on one plain page: the sound
// area (its debug box shown, where a question's player hides it), the picture box, the mascot
// companion, the explanation panel, and the menu buttons "clueicon", "explanationicon" and
// "home" of the scene "question:menubutton".
//
// The file is one JSON object; every member is optional:
//   "picture"      the box's picture, as "content/<picture>" (none: the frame stays empty)
//   "explanation"  the text "explanationicon" opens the panel with (a text, or the form
//                  ["imagetitle", "file.png"] as an array or as its JSON text)
//   "clue"         the same for "clueicon"
//   "mascot"       the companion's scene (default "main:mascot")
//   "sound"        what a tap on the sound area plays, through Application::playSound
// "picture" and "sound" are names below the content folders: absolute ones and ones with a ".."
// component are refused.
//
// While the scene runs, the clue button, the explanation button and the panel fill the menu
// overlay's slots, as a question's would (so "GoCloseExplanation", which the panel's close
// button runs, closes this panel); its exit empties the slots it filled. Each of the two buttons
// opens the panel with its text (setText mode 2) under the name "clue" or "explanation"; "home"
// runs its selector command ("question:menubutton::home"). The layer is the sound area's
// delegate: each soundTapped plays "sound" (when there is one) and is counted.

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/base/Ref.h"
#include "engine/scene/Scene.h"
#include "source/exercise/PreschoolSoundDelegate.h"
#include "source/shell/KivoLayer.h"
#include "source/widgets/KivoButtonDelegate.h"

class FoliaExplanation;
class FoliaImageBox;
class KivoMenuButton;
class PreschoolMascot;
class PreschoolSound;

// What a companions test file holds.
struct CompanionsTestFile {
  std::string picture;
  std::string explanation;
  std::string clue;
  std::string mascot = "main:mascot";
  std::string sound;
};

// Files longer than this are refused (a sample holds a few hundred bytes).
constexpr std::size_t kMaxCompanionsFileBytes = 64 * 1024;

// False, with the reason, when `json` is not one JSON object of the members above, each of its
// type. Other members are ignored.
bool readCompanionsFile(std::string_view json, CompanionsTestFile& out, std::string& reason);
// The same from the file at `path` (a file-system path, not a content name).
bool loadCompanionsFile(const std::string& path, CompanionsTestFile& out, std::string& reason);

class CompanionsTestScene : public KivoLayer, public PreschoolSoundDelegate, public KivoButtonDelegate {
 public:
  static constexpr int kLayerTag = 1;  // in its scene
  static constexpr int kSoundZ = 1;
  static constexpr int kBoxZ = 2;
  static constexpr int kMascotZ = 3;
  static constexpr int kPanelZ = 10;
  static constexpr int kButtonZ = 20;
  static constexpr int kTextMode = 2;
  static constexpr const char* kButtonScene = "question:menubutton";
  static constexpr const char* kBoxScene = "question:imagezoombox";
  static constexpr const char* kBoxElement = "box";
  static constexpr const char* kPanelScene = "explanation";
  static constexpr const char* kPanelElement = "panel";

  // A scene holding the layer of `file`; null when the layer cannot be made.
  static engine::Scene* scene(const CompanionsTestFile& file);
  // The scene of the file at `path`; null with the reason when the file does not read.
  static engine::Scene* sceneWithFile(const std::string& path, std::string& reason);
  static CompanionsTestScene* create(const CompanionsTestFile& file);
  using KivoLayer::init;
  bool init(const CompanionsTestFile& file);
  const char* className() const override { return "CompanionsTestScene"; }
  // Adds "soundTapped".
  void describe(engine::JsonWriter& out, float windowHeight) const override;

  // Fills the overlay's slots.
  void onEnter() override;
  // Empties the slots that still hold this scene's controls.
  void onExit() override;

  void soundTapped() override;
  // "clueicon" and "explanationicon" open the panel.
  void touchFinished(const std::string& name, engine::Touch* touch, engine::Event* event) override;

  const CompanionsTestFile& getFile() const { return file_; }
  int getSoundTapped() const { return soundTapped_; }
  PreschoolSound* getSound() const { return sound_.get(); }
  FoliaImageBox* getImageBox() const { return box_.get(); }
  PreschoolMascot* getMascot() const { return mascot_.get(); }
  FoliaExplanation* getPanel() const { return panel_.get(); }
  KivoMenuButton* getClueButton() const { return clue_.get(); }
  KivoMenuButton* getExplanationButton() const { return explanation_.get(); }
  KivoMenuButton* getHomeButton() const { return home_.get(); }

 private:
  // Shows `text` in the panel and opens it under `name`.
  void openPanel(const std::string& text, const std::string& name);

  CompanionsTestFile file_;
  int soundTapped_ = 0;
  engine::RefPtr<PreschoolSound> sound_;
  engine::RefPtr<FoliaImageBox> box_;
  engine::RefPtr<PreschoolMascot> mascot_;
  engine::RefPtr<FoliaExplanation> panel_;
  engine::RefPtr<KivoMenuButton> clue_;
  engine::RefPtr<KivoMenuButton> explanation_;
  engine::RefPtr<KivoMenuButton> home_;
};
