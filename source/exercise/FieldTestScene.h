#pragma once
// A stand-in question for trying answer fields out: the fields of one file, laid out on a
// plain page, answering taps, drags and the numeric keyboard the way a question would, with the
// menu buttons "right", "wrong", "disable", "again" and "home" of the scene "fieldtest".
//
// The file is a JSON array of field definitions, or {"puzzle": [six definitions]}. Field i (the
// i-th entry, from 0) has tag 200 + i; an entry that cannot be built is skipped with one log
// line. A puzzle shows six base pieces (tags 200 to 205, pictures
// "puzzleset6__0000s_000<i>_A<i+1>.png") in a grid of three by two and its six pieces (tags 206
// to 211) side by side below them.
//
// Layout, on a page between the menu buttons' rows: connect items stand in two columns, the
// left kinds centred at 25 % of the width (z 2), the right kinds at 75 % (z 1), a row each from
// the top, 1.2 times the tallest apart; the other fields flow in rows below them ("newline"
// breaks a row). Each field's picture (child tag 1) is what is placed, through the field's
// setPosition. Fields that do not fit are shown smaller: the page is scaled down (to 0.3 at
// most) and laid out again at its new width.
//
// Taps: a tap selects or unselects a field (setCheck), except disabled, draggable, box, hole
// and letter kinds. A letter kind ("letter", "keysholder", "keysholderbig"; slots numbered in
// tag order) is selected and opens the menu overlay's numeric keyboard at its slot; each slot
// gets its typed text (setValue; an empty one shows "?") and the slot the next key goes to is
// the one selected. The page moves up (0.3 s) while that slot would be under the keyboard.
//
// Boxes, holes and puzzle places take no touches (what lies on them can be picked up again).
// Drops (the finger over a field's picture): a draggable label over a box moves inside it
// (moveInside(box, 1, 0)), over a free hole ("placeholder", "dragplaceholder",
// "dragplaceholdershort") onto it (moveOverAndAdjust); a puzzle piece over a free base moves
// over it (moveOver); a field that lies in a box or on a hole and is dropped anywhere else goes
// back to its place (moveOut). A connect item dropped on an item of the other column is linked
// to it, the dragged one drawing the line; both lose their earlier partners first.
//
// Buttons: "right" and "wrong" judge every field that is selected, in a box or linked;
// "disable" disables every field; "again" builds the fields again; "home" runs its selector
// command ("fieldtest::home").

#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/scene/Scene.h"
#include "source/exercise/PreschoolFieldDelegate.h"
#include "source/exercise/PreschoolKeyboardDelegate.h"
#include "source/shell/KivoLayer.h"
#include "source/widgets/KivoButtonDelegate.h"

class PreschoolField;
class PreschoolKeyboard;

// What a field test file holds: each entry written out as JSON text, in file order.
struct FieldTestFile {
  bool puzzle = false;
  std::vector<std::string> definitions;
};

// Files longer than this are refused (a sample holds a few kilobytes).
constexpr std::size_t kMaxFieldTestFileBytes = 1024 * 1024;

// False, with the reason, when `json` is neither one JSON array nor one object whose "puzzle"
// member is an array of six entries. Entries are not read here (each is a definition of its own).
bool readFieldTestFile(std::string_view json, FieldTestFile& out, std::string& reason);
// The same from the file at `path` (a file-system path, not a content name).
bool loadFieldTestFile(const std::string& path, FieldTestFile& out, std::string& reason);

class FieldTestScene : public KivoLayer,
                       public PreschoolFieldDelegate,
                       public PreschoolKeyboardDelegate,
                       public KivoButtonDelegate {
 public:
  static constexpr int kLayerTag = 1;  // in its scene
  static constexpr int kFirstFieldTag = 200;
  static constexpr int kPuzzlePieces = 6;
  static constexpr int kButtonZ = 20;
  static constexpr const char* kSceneName = "fieldtest";
  static constexpr float kSmallestPageScale = 0.3f;
  static constexpr int kPageMoveTag = 1;
  static constexpr float kPageMoveSeconds = 0.3f;

  // A scene holding the layer of `file`; null when the layer cannot be made.
  static engine::Scene* scene(const FieldTestFile& file);
  // The scene of the file at `path`; null with the reason when the file does not read.
  static engine::Scene* sceneWithFile(const std::string& path, std::string& reason);
  static FieldTestScene* create(const FieldTestFile& file);
  using KivoLayer::init;
  bool init(const FieldTestFile& file);
  ~FieldTestScene() override;
  const char* className() const override { return "FieldTestScene"; }
  // Lets go of the keyboard when it still reports here.
  void onExit() override;

  // --- what the buttons do ------------------------------------------------------------------
  // setCorrect(right) on every field selected, in a box or linked.
  void judge(bool right);
  void disableAll();
  // Removes every field and builds the file's fields again.
  void rebuild();

  // --- the fields' reports ------------------------------------------------------------------
  void touchBegan(engine::Node* node, engine::Touch* touch, engine::Event* event) override;
  // True when the drop placed or linked the field.
  bool touchEnded(engine::Node* node, engine::Touch* touch, engine::Event* event) override;
  void moveMe(int tag, engine::Touch* touch, const engine::Vec2& offset) override;

  // --- the keyboard's reports ---------------------------------------------------------------
  void keyboardTyped(const std::vector<std::string>& typed, int index) override;
  // The page goes back down.
  void keyboardEnded() override;

  // --- the buttons' reports -----------------------------------------------------------------
  void touchFinished(const std::string& name, engine::Touch* touch, engine::Event* event) override;

  // --- state (tests, tools) -----------------------------------------------------------------
  const FieldTestFile& getFile() const { return file_; }
  // The built fields in tag order.
  const std::vector<engine::RefPtr<PreschoolField>>& getFields() const { return fields_; }
  PreschoolField* fieldWithTag(int tag) const;
  // The letter slots in slot order.
  const std::vector<PreschoolField*>& getSlots() const { return slots_; }
  // Where the layout put the field (its position), or (0, 0) for a tag that is no field.
  engine::Vec2 placeOf(int tag) const;
  // The picture (child tag 1, else the content box) of `field` in its parent's space.
  static engine::Rect pictureBox(const PreschoolField* field);
  // The node the fields are children of: the window above and below the button rows, scaled
  // down when the fields need more room.
  engine::Node* getPage() const { return page_.get(); }

  // Kind families.
  static bool isConnectLeft(const std::string& kind);
  static bool isConnectRight(const std::string& kind);
  static bool isDraggableLabel(const std::string& kind);
  static bool isBox(const std::string& kind);
  static bool isHole(const std::string& kind);
  static bool isLetter(const std::string& kind);

 private:
  void build();
  void buildList();
  void buildPuzzle();
  // Adds a built field with its tag and z-order; null stays out.
  void adopt(PreschoolField* field, int tag, int z);
  // Lays the fields out on the page, at the largest scale at which they fit.
  void layOut();
  // Each lays the fields out on the page's size and returns how far above the page's bottom
  // the lowest one stays (negative: they do not fit).
  float layOutList();
  float layOutPuzzle();
  // Moves `field` so that its picture's centre is at `centre`.
  void placeCentre(PreschoolField* field, engine::Vec2 centre);
  bool isBase(const PreschoolField* field) const;
  bool isPiece(const PreschoolField* field) const;
  // The first field in tag order other than `moving`, not disabled, whose picture holds `p` and
  // for which `accepts` is true; null when none.
  template <class Accepts>
  PreschoolField* targetAt(engine::Vec2 p, const PreschoolField* moving, Accepts accepts) const;
  bool dropConnect(PreschoolField* field, engine::Vec2 p);
  bool dropDraggable(PreschoolField* field, engine::Vec2 p);
  // The overlay's keyboard, or null before the home screen has made the overlay.
  static PreschoolKeyboard* keyboard();
  void openKeyboard(PreschoolField* slot);
  // Moves the page up so that `slot` shows above the keyboard, or back down when it does.
  void liftAboveKeyboard(PreschoolField* slot);
  void movePage(float y);
  void releaseKeyboard();

  FieldTestFile file_;
  engine::RefPtr<engine::Node> page_;
  float areaBottom_ = 0, areaTop_ = 0;
  std::vector<engine::RefPtr<PreschoolField>> fields_;
  std::vector<PreschoolField*> slots_;  // held by fields_
  std::vector<std::pair<int, engine::Vec2>> places_;
};
