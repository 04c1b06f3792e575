/*
 * Puts question fields from a JSON file on one page and answers their touches, as a free list or
 * as a puzzle of six places and up to six pieces. The reader checks the outer form and keeps each
 * definition as text; build() makes the fields, layOut() arranges them and places_ remembers
 * where, for fields that are later dropped outside. They sit on page_, apart from the buttons, so
 * that it can be scaled to fit and lifted above the keyboard. That keyboard belongs to the menu
 * overlay: openKeyboard() takes it, and releaseKeyboard() must give it back before the fields go.
 */
#include "source/exercise/FieldTestScene.h"

#include <cjson/cJSON.h>

#include <algorithm>
#include <memory>

#include "engine/io/FileUtils.h"
#include "engine/actions/Actions.h"
#include "engine/actions/Ease.h"
#include "engine/base/JsonWriter.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "source/exercise/PreschoolField.h"
#include "source/exercise/PreschoolFieldPuzzle.h"
#include "source/exercise/PreschoolKeyboard.h"
#include "source/shell/Application.h"
#include "source/shell/CollegeMenu.h"
#include "source/widgets/KivoMenuButton.h"

using namespace engine;

namespace {

struct JsonDeleter {
  void operator()(cJSON* json) const { cJSON_Delete(json); }
};

// Turns each entry back into JSON text, the form readFieldDefinition() takes. On failure the
// entries printed so far stay in `out`, so the caller has to clear it.
bool printedEntries(const cJSON* array, std::vector<std::string>& out) {
  const cJSON* entry = nullptr;
  cJSON_ArrayForEach(entry, array) {
    char* text = cJSON_PrintUnformatted(entry);
    if (!text) return false;
    out.emplace_back(text);
    cJSON_free(text);
  }
  return true;
}

bool oneOf(const std::string& kind, std::initializer_list<const char*> kinds) {
  for (const char* k : kinds)
    if (kind == k) return true;
  return false;
}

// Element names in the button scene; all but "home" are also the names touchFinished() tests for.
const char* const kButtons[] = {"right", "wrong", "disable", "again", "home"};

}  // namespace

// Checks the outer form only. A wrong definition inside the array is found when the fields are
// built, where it costs that one field and a log line instead of the whole file.
bool readFieldTestFile(std::string_view json, FieldTestFile& out, std::string& reason) {
  out = FieldTestFile();
  if (json.size() > kMaxFieldTestFileBytes) {
    reason = "longer than " + std::to_string(kMaxFieldTestFileBytes) + " bytes";
    return false;
  }
  const char* end = nullptr;
  // With the last argument false the parser stops after the first value and leaves its end in
  // `end`, which the loop below needs to find a second one.
  std::unique_ptr<cJSON, JsonDeleter> root(cJSON_ParseWithLengthOpts(json.data(), json.size(), &end, false));
  if (!root) {
    reason = "not JSON";
    return false;
  }
  // One JSON value and nothing after it but white space.
  for (const char* p = end; p && p < json.data() + json.size(); ++p) {
    if (*p != ' ' && *p != '\n' && *p != '\t' && *p != '\r') {
      reason = "more than one JSON value";
      return false;
    }
  }
  const cJSON* list = root.get();
  if (cJSON_IsObject(root.get())) {
    list = cJSON_GetObjectItemCaseSensitive(root.get(), "puzzle");
    if (!cJSON_IsArray(list)) {
      reason = "an object must hold \"puzzle\": an array of six definitions";
      return false;
    }
    const int count = cJSON_GetArraySize(list);
    if (count != FieldTestScene::kPuzzlePieces) {
      reason = "a puzzle wants six definitions, got " + std::to_string(count);
      return false;
    }
    out.puzzle = true;
  } else if (!cJSON_IsArray(root.get())) {
    reason = "neither an array of field definitions nor {\"puzzle\": [six definitions]}";
    return false;
  }
  if (!printedEntries(list, out.definitions)) {
    // Drops the entries already printed and the puzzle flag with them, so a failed read looks like
    // an empty file.
    out = FieldTestFile();
    reason = "out of memory";
    return false;
  }
  return true;
}

bool loadFieldTestFile(const std::string& path, FieldTestFile& out, std::string& reason) {
  out = FieldTestFile();
  // One byte past the limit is enough to refuse a longer file (or an endless one).
  std::string text;
  if (!engine::FileUtils::readFileAtMost(path, kMaxFieldTestFileBytes + 1, text)) {
    reason = "cannot read the file";
    return false;
  }
  return readFieldTestFile(text, out, reason);
}

// --- kinds ----------------------------------------------------------------------------------------

bool FieldTestScene::isConnectLeft(const std::string& kind) { return oneOf(kind, {"labelLeft", "imglabelLeft"}); }
bool FieldTestScene::isConnectRight(const std::string& kind) { return oneOf(kind, {"labelRight", "imglabelRight"}); }
bool FieldTestScene::isDraggableLabel(const std::string& kind) {
  return oneOf(kind, {"draglabel", "draglabelsmall", "imgdraglabel"});
}
// Boxes may hold several fields at once; dropDraggable() applies its one-field limit to holes and
// puzzle places only.
bool FieldTestScene::isBox(const std::string& kind) {
  return oneOf(kind, {"box", "box_1", "box_2", "box3_1", "box3_2", "box3_3"});
}
bool FieldTestScene::isHole(const std::string& kind) {
  return oneOf(kind, {"placeholder", "dragplaceholder", "dragplaceholdershort"});
}
// Fields of these kinds become keyboard slots: buildList() numbers them and a touch on one opens
// the keyboard.
bool FieldTestScene::isLetter(const std::string& kind) { return oneOf(kind, {"letter", "keysholder", "keysholderbig"}); }

// --- construction ---------------------------------------------------------------------------------

Scene* FieldTestScene::scene(const FieldTestFile& file) {
  FieldTestScene* layer = create(file);
  Scene* scene = layer ? Scene::create() : nullptr;
  if (scene) scene->addChild(layer, 0, kLayerTag);
  return scene;
}

Scene* FieldTestScene::sceneWithFile(const std::string& path, std::string& reason) {
  FieldTestFile file;
  if (!loadFieldTestFile(path, file, reason)) return nullptr;
  Scene* s = scene(file);
  if (!s) reason = "the scene could not be made";
  return s;
}

FieldTestScene* FieldTestScene::create(const FieldTestFile& file) { return createAutoreleased<FieldTestScene>(file); }

bool FieldTestScene::init(const FieldTestFile& file) {
  if (!KivoLayer::init()) return false;
  setContentSize(Director::instance().getWinSize());
  file_ = file;
  // A light page, as a question's background.
  if (LayerColor* background = LayerColor::create(Color4B(246, 242, 234, 255))) addChild(background, -1);
  // A node of its own for the fields: layOut() scales it and movePage() shifts it while the
  // buttons, children of the layer, stay where they are.
  page_ = Node::create();
  if (!page_) return false;
  addChild(page_.get(), 0);
  const Size win = getContentSize();
  areaBottom_ = 0, areaTop_ = win.height;
  for (const char* name : kButtons) {
    KivoMenuButton* button = KivoMenuButton::create(this, kSceneName, name);
    if (!button) continue;
    // "home" runs the command the selector file names for it.
    if (std::string_view(name) != "home") button->setDelegate(this);
    addChild(button, kButtonZ);
    // The fields keep clear of the button rows along the bottom and the top.
    const Rect b = button->boundingBox();
    // A button without a size would count as a point and could cut the page at its position for
    // nothing.
    if (b.size.width <= 0 && b.size.height <= 0) continue;
    // The half of the window a button's middle lies in decides which edge it pushes. In a window
    // 768 high, a button from 20 to 120 raises the bottom to 120, and one from 650 to 750 lowers
    // the top to 650.
    if (b.midY() < win.height * 0.5f) {
      areaBottom_ = std::max(areaBottom_, b.maxY());
    } else {
      areaTop_ = std::min(areaTop_, b.minY());
    }
  }
  // Buttons that would leave less than half of the window's height are ignored, and the page takes
  // the whole window.
  if (areaTop_ - areaBottom_ < win.height * 0.5f) areaBottom_ = 0, areaTop_ = win.height;
  page_->setContentSize(Size(win.width, areaTop_ - areaBottom_));
  page_->setPosition(Vec2(0, areaBottom_));
  // Comes last because the layout depends on the area found above.
  build();
  return true;
}

// The keyboard holds this layer by a weak handle: nothing to undo here.
FieldTestScene::~FieldTestScene() = default;

void FieldTestScene::onExit() {
  // Done while the page and its fields are still there, since releasing also puts the page back.
  releaseKeyboard();
  KivoLayer::onExit();
}

void FieldTestScene::adopt(PreschoolField* field, int tag, int z) {
  // Lets callers pass on a failed creation as it is: that field is simply left out of the page and
  // of fields_.
  if (!field) return;
  field->setDelegate(this);
  page_->addChild(field, z, tag);
  fields_.emplace_back(field);
}

void FieldTestScene::build() {
  if (file_.puzzle) {
    buildPuzzle();
  } else {
    buildList();
  }
  layOut();
  // Recorded after the layout, once the positions are final. These are the places dropDraggable()
  // sends a field back to, so they must be taken anew after each rebuild.
  places_.clear();
  for (const RefPtr<PreschoolField>& f : fields_) places_.emplace_back(f->getTag(), f->getPosition());
}

void FieldTestScene::buildList() {
  for (std::size_t i = 0; i < file_.definitions.size(); ++i) {
    // The tag follows the entry's number in the file, not the count of fields built: when entry 2
    // is skipped, entry 3 still gets kFirstFieldTag + 3.
    const int tag = kFirstFieldTag + int(i);
    FieldDefinition definition;
    std::string why;
    if (!readFieldDefinition(file_.definitions[i], definition, &why)) {
      log("fieldtest: entry %zu skipped: %s", i, why.c_str());
      continue;
    }
    PreschoolField* field = PreschoolField::create(page_.get(), int(i), definition);
    if (!field) {
      log("fieldtest: entry %zu skipped: a \"%s\" field cannot be built from it", i, definition.kind.c_str());
      continue;
    }
    const std::string& kind = field->getType();
    int z = 0;
    if (isConnectLeft(kind) || isConnectRight(kind)) {
      field->setDrag(true, true);
      z = isConnectLeft(kind) ? 2 : 1;
    } else if (isDraggableLabel(kind)) {
      field->setDrag(true, false);
      // Above the boxes and holes it is dragged over.
      z = 5;
    }
    // Places take no touches, so that what lies on them can be picked up again.
    if (isBox(kind) || isHole(kind)) field->setClickable(false);
    if (isLetter(kind)) {
      // The slot number equals the index in slots_. openKeyboard() hands that number to the
      // keyboard and keyboardTyped() indexes slots_ by what comes back, so the two must stay in
      // step. A skipped entry leaves no gap here.
      field->setSlotNumber(int(slots_.size()));
      slots_.push_back(field);
    }
    adopt(field, tag, z);
  }
}

void FieldTestScene::buildPuzzle() {
  for (int i = 0; i < kPuzzlePieces; ++i) {
    // The file number counts from 0 and the letter's number from 1: place 0 uses
    // "puzzleset6__0000s_0000_A1.png", place 5 "puzzleset6__0000s_0005_A6.png". The fixed zeros in
    // front fit one-digit numbers only.
    const std::string picture =
        "puzzleset6__0000s_000" + std::to_string(i) + "_A" + std::to_string(i + 1) + ".png";
    FieldDefinition base;
    base.kind = "image";
    // Quoted because a definition's value is held as JSON text.
    base.value = JsonWriter::quote(picture);
    base.elements = 2;
    // Places are numbered 0 to 5 and the pieces below 6 to 11; isBase() and isPiece() tell them
    // apart by that alone.
    PreschoolFieldPuzzle* place = PreschoolFieldPuzzle::create(i, base, kPuzzlePieces, true);
    if (place) place->setClickable(false);
    adopt(place, kFirstFieldTag + i, i);
  }
  for (int i = 0; i < kPuzzlePieces; ++i) {
    FieldDefinition definition;
    std::string why;
    PreschoolFieldPuzzle* piece = nullptr;
    // Indexing without a test relies on the reader having demanded exactly kPuzzlePieces
    // definitions.
    if (readFieldDefinition(file_.definitions[std::size_t(i)], definition, &why)) {
      piece = PreschoolFieldPuzzle::create(i + kPuzzlePieces, definition, kPuzzlePieces, false);
      if (!piece) why = "the piece cannot be built";
    }
    if (!piece) {
      log("fieldtest: puzzle piece %d skipped: %s", i, why.c_str());
      continue;
    }
    piece->setDrag(true, false);
    // From z 100 on, the pieces stay above the places, which have z 0 to 5, while they are dragged
    // across them.
    adopt(piece, kFirstFieldTag + kPuzzlePieces + i, 100 + i);
  }
}

void FieldTestScene::rebuild() {
  // First, because the keyboard's reports write into slots_, which is emptied below.
  releaseKeyboard();
  for (const RefPtr<PreschoolField>& f : fields_) {
    // A field that something else still holds for a while must not report to this layer any more.
    f->setDelegate(nullptr);
    f->removeFromParent();
  }
  fields_.clear();
  slots_.clear();
  build();
}

// --- layout ---------------------------------------------------------------------------------------

Rect FieldTestScene::pictureBox(const PreschoolField* field) {
  // Gives the space a field visibly takes, in the page's coordinates, for both layout and hit
  // tests. The background picture's box is used when it has a size, since it may differ from the
  // field's content size.
  Rect local(Vec2(), field->getContentSize());
  if (const Node* picture = field->getChildByTag(PreschoolField::kBackgroundTag)) {
    const Rect r = picture->boundingBox();
    if (r.size.width > 0 || r.size.height > 0) local = r;
  }
  // All four corners are transformed, as a turned field's box is not the turned box: 100 by 40
  // turned by 90 degrees takes 40 by 100.
  const AffineTransform t = field->nodeToParentTransform();
  const Vec2 corners[] = {t.apply(local.origin), t.apply(Vec2(local.maxX(), local.minY())),
                          t.apply(Vec2(local.minX(), local.maxY())), t.apply(Vec2(local.maxX(), local.maxY()))};
  float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
  for (const Vec2& c : corners) {
    x0 = std::min(x0, c.x), x1 = std::max(x1, c.x);
    y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
  }
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

void FieldTestScene::placeCentre(PreschoolField* field, Vec2 centre) {
  const Rect box = pictureBox(field);
  // Moves by the distance between the two centres, so neither the anchor point nor a picture
  // standing off the field's middle matters. With the box's centre at (120, 80) and (200, 100)
  // wanted, the position changes by (80, 20).
  field->setPosition(field->getPosition() + (centre - Vec2(box.midX(), box.midY())));
}

void FieldTestScene::layOut() {
  const Size win = getContentSize();
  const float height = areaTop_ - areaBottom_;
  // A file too long for the page is shown smaller, laid out again on a wider page each time.
  for (float scale = 1;; scale *= 0.9f) {
    page_->setScale(scale);
    // Dividing by the scale keeps the page's size in the window the same while its own units grow:
    // at scale 0.9 a page 900 wide has room for 1000 units.
    page_->setContentSize(Size(win.width / scale, height / scale));
    const float lowest = file_.puzzle ? layOutPuzzle() : layOutList();
    // A value below 0 means the fields run past the page's lower edge. The scale is tested after
    // the layout, so a file that does not fit even then keeps the first layout made below the
    // limit and the loop still ends.
    if (lowest >= 0 || scale < kSmallestPageScale) break;
  }
}

float FieldTestScene::layOutList() {
  const Size win = page_->getContentSize();
  const float margin = win.width * 0.04f, gap = win.width * 0.02f;
  const float left = margin, right = win.width - margin;
  float top = win.height - margin;
  float lowest = win.height;

  std::vector<PreschoolField*> lefts, rights, others;
  float tallest = 0;
  for (const RefPtr<PreschoolField>& f : fields_) {
    const std::string& kind = f->getType();
    if (isConnectLeft(kind) || isConnectRight(kind)) {
      (isConnectLeft(kind) ? lefts : rights).push_back(f.get());
      // One height for both columns, so that the k-th left field stands level with the k-th right
      // one.
      tallest = std::max(tallest, pictureBox(f.get()).size.height);
    } else {
      others.push_back(f.get());
    }
  }
  // With a tallest field of 50 the pitch is 60, and the rows' centres lie 30, 90 and 150 below the
  // top.
  const float pitch = tallest * 1.2f;
  for (std::size_t k = 0; k < lefts.size(); ++k)
    placeCentre(lefts[k], Vec2(win.width * 0.25f, top - pitch * (float(k) + 0.5f)));
  for (std::size_t k = 0; k < rights.size(); ++k)
    placeCentre(rights[k], Vec2(win.width * 0.75f, top - pitch * (float(k) + 0.5f)));
  const std::size_t rows = std::max(lefts.size(), rights.size());
  // Without connect fields the lines start right at the top margin.
  if (rows > 0) {
    lowest = top - pitch * float(rows);
    top = lowest - gap;
  }

  // Rows first, so each row's fields can be centred on its height.
  std::vector<std::vector<PreschoolField*>> lines(1);
  float x = left;
  for (PreschoolField* f : others) {
    if (f->getType() == "newline") {
      // The marker stays in the line it ends, so that it gets a position below like the others.
      lines.back().push_back(f);
      lines.emplace_back();
      x = left;
      continue;
    }
    const float w = pictureBox(f).size.width;
    // A field that comes first in its line is kept there even when it is wider than the page;
    // wrapping it would only leave an empty line before it. With the right edge at 980, a field
    // 200 wide at x = 800 would end at 1000 and wraps.
    if (x > left && x + w > right) {
      lines.emplace_back();
      x = left;
    }
    lines.back().push_back(f);
    x += w + gap;
  }
  for (const std::vector<PreschoolField*>& line : lines) {
    float height = 0;
    for (PreschoolField* f : line)
      if (f->getType() != "newline") height = std::max(height, pictureBox(f).size.height);
    x = left;
    for (PreschoolField* f : line) {
      if (f->getType() == "newline") {
        f->setPosition(Vec2(x, top));
        continue;
      }
      const float w = pictureBox(f).size.width;
      placeCentre(f, Vec2(x + w * 0.5f, top - height * 0.5f));
      x += w + gap;
    }
    // A line holding nothing but its marker has no height and takes no space, so several "newline"
    // entries in a row break the line just once.
    if (height > 0) {
      lowest = top - height;
      top = lowest - gap;
    }
  }
  // The lowest edge less a gap: layOut() reads a negative result as "does not fit". An empty page
  // gives a positive one.
  return lowest - gap;
}

float FieldTestScene::layOutPuzzle() {
  const Size win = page_->getContentSize();
  const float margin = win.width * 0.04f, gap = win.width * 0.02f;
  float cellW = 0, cellH = 0, pieceH = 0, piecesW = 0;
  int pieces = 0;
  for (const RefPtr<PreschoolField>& f : fields_) {
    const Rect box = pictureBox(f.get());
    if (isBase(f.get())) {
      // Every cell takes the largest place's size, which keeps the grid even when the pictures
      // differ.
      cellW = std::max(cellW, box.size.width);
      cellH = std::max(cellH, box.size.height);
    } else {
      pieceH = std::max(pieceH, box.size.height);
      piecesW += box.size.width;
      ++pieces;
    }
  }
  // Three by two places, centred below the top margin.
  const float gridLeft = win.width * 0.5f - cellW * 1.5f, gridTop = win.height - margin;
  // Side by side below them; squeezed together when the row is wider than the page.
  const float room = win.width - 2 * margin;
  // May turn negative, and the pieces then overlap. Six pieces of 200 in a room of 900 are 300 too
  // wide, so each of the five joints gets -60 and the row is 900 again. A lone piece has no joint,
  // and the division is avoided.
  const float spacing = pieces > 1 ? std::min(gap, (room - piecesW) / float(pieces - 1)) : 0;
  float x = win.width * 0.5f - (piecesW + spacing * float(std::max(pieces - 1, 0))) * 0.5f;
  const float pieceY = gridTop - cellH * 2 - gap - pieceH * 0.5f;
  for (const RefPtr<PreschoolField>& f : fields_) {
    if (isBase(f.get())) {
      // Column and row come from the tag, so a place that is missing leaves its cell empty. Number
      // 4 is column 1 in row 1, the middle of the second row.
      const int i = f->getTag() - kFirstFieldTag;
      placeCentre(f.get(), Vec2(gridLeft + cellW * (float(i % 3) + 0.5f), gridTop - cellH * (float(i / 3) + 0.5f)));
    } else {
      const float w = pictureBox(f.get()).size.width;
      placeCentre(f.get(), Vec2(x + w * 0.5f, pieceY));
      x += w + spacing;
    }
  }
  return pieceY - pieceH * 0.5f - gap;
}

// --- state ----------------------------------------------------------------------------------------

PreschoolField* FieldTestScene::fieldWithTag(int tag) const {
  for (const RefPtr<PreschoolField>& f : fields_)
    if (f->getTag() == tag) return f.get();
  return nullptr;
}

Vec2 FieldTestScene::placeOf(int tag) const {
  // Where the field was laid out, not where it is now; an unknown tag gives the origin.
  for (const auto& [t, p] : places_)
    if (t == tag) return p;
  return Vec2();
}

bool FieldTestScene::isBase(const PreschoolField* field) const {
  const auto* piece = dynamic_cast<const PreschoolFieldPuzzle*>(field);
  // The places hold the numbers below the piece count. Outside a puzzle file no field is a place
  // or a piece, whatever its class.
  return file_.puzzle && piece && piece->getNumber() < piece->getPieceCount();
}

bool FieldTestScene::isPiece(const PreschoolField* field) const {
  const auto* piece = dynamic_cast<const PreschoolFieldPuzzle*>(field);
  return file_.puzzle && piece && piece->getNumber() >= piece->getPieceCount();
}

// --- buttons --------------------------------------------------------------------------------------

void FieldTestScene::judge(bool right) {
  // Judges only fields that carry an answer: a checked one, one lying in a place, or one joined to
  // a partner. The rest keep their look.
  for (const RefPtr<PreschoolField>& f : fields_)
    if (f->getCheck() || f->getBox() || f->getCovalue()) f->setCorrect(right);
}

void FieldTestScene::disableAll() {
  for (const RefPtr<PreschoolField>& f : fields_) f->setDisabled(true);
}

void FieldTestScene::touchFinished(const std::string& name, Touch*, Event*) {
  Application::playClick();
  if (name == "right" || name == "wrong") {
    judge(name == "right");
  } else if (name == "disable") {
    disableAll();
  } else if (name == "again") {
    rebuild();
  }
}

// --- touches --------------------------------------------------------------------------------------

void FieldTestScene::touchBegan(Node* node, Touch*, Event*) {
  auto* field = dynamic_cast<PreschoolField*>(node);
  // Only a field standing directly on the page counts.
  if (!field || field->getParent() != page_.get() || field->isDisabled()) return;
  const std::string& kind = field->getType();
  if (isLetter(kind)) {
    openKeyboard(field);
    return;
  }
  // What is left after the letters, the draggable fields and the places is a choice, which a touch
  // switches on or off. Puzzle places need their own test, as their kind is "image" and not one of
  // the box or hole kinds.
  if (field->isDrag() || isBox(kind) || isHole(kind) || isBase(field)) return;
  field->setCheck(!field->getCheck());
}

void FieldTestScene::moveMe(int tag, Touch* touch, const Vec2& offset) {
  PreschoolField* field = fieldWithTag(tag);
  if (!field || !touch) return;
  // The position is set in the page's coordinates, which differ from the window's by its scale and
  // its lift.
  Vec2 p = page_->convertTouchToNodeSpace(touch);
  if (offset.x != 0 && offset.y != 0) p = p + offset;
  field->setPosition(p);
}

template <class Accepts>
PreschoolField* FieldTestScene::targetAt(Vec2 p, const PreschoolField* moving, Accepts accepts) const {
  for (const RefPtr<PreschoolField>& f : fields_) {
    // The dragged field lies under the finger itself and has to be left out. When several fields
    // match, the first in the order of fields_ wins, not the topmost.
    if (f.get() == moving || f->isDisabled() || !accepts(f.get())) continue;
    if (pictureBox(f.get()).containsPoint(p)) return f.get();
  }
  return nullptr;
}

bool FieldTestScene::touchEnded(Node* node, Touch* touch, Event*) {
  auto* field = dynamic_cast<PreschoolField*>(node);
  if (!field || !touch || field->getParent() != page_.get()) return false;
  const Vec2 p = page_->convertTouchToNodeSpace(touch);
  // The result tells whether the drop was taken; both ways return false when nothing changed.
  return field->drawsLine() ? dropConnect(field, p) : dropDraggable(field, p);
}

bool FieldTestScene::dropConnect(PreschoolField* field, Vec2 p) {
  const bool fromLeft = isConnectLeft(field->getType());
  // Only a field of the opposite column can be a partner, so left to left finds nothing.
  PreschoolField* other = targetAt(p, field, [fromLeft](const PreschoolField* f) {
    return fromLeft ? isConnectRight(f->getType()) : isConnectLeft(f->getType());
  });
  if (!other) return false;
  // Both old partners are freed before the new pair is made, which keeps each field in one pair at
  // most. With A-1 and B-2 joined, dragging A to 2 frees 1 and B and leaves A-2.
  if (PreschoolField* old = field->getCovalue(); old && old != other) old->setCovalue(nullptr);
  if (PreschoolField* old = other->getCovalue(); old && old != field) old->setCovalue(nullptr);
  field->setCovalue(other, true);
  other->setCovalue(field);
  return true;
}

bool FieldTestScene::dropDraggable(PreschoolField* field, Vec2 p) {
  // The place the field lies in now, or null; it decides below between a change of place, a return
  // and no action.
  PreschoolField* current = field->getBox();
  PreschoolField* target = nullptr;
  if (isPiece(field)) {
    target = targetAt(p, field, [this](const PreschoolField* f) { return isBase(f); });
  } else if (isDraggableLabel(field->getType())) {
    target = targetAt(p, field, [](const PreschoolField* f) { return isBox(f->getType()) || isHole(f->getType()); });
  }
  if (target) {
    // Where it already lies, or a place that holds another field: it goes back where it was.
    const bool single = isHole(target->getType()) || isBase(target);
    // Counted before the move, so a hole or puzzle place takes a field only while it is empty. A
    // box has no such limit.
    if (target == current || (single && target->getAttachedCount() > 0)) return false;
    // A hole gets its width back before the field goes elsewhere.
    if (current && isHole(current->getType())) field->moveOut(field->getPosition(), true);
    if (isPiece(field)) {
      field->moveOver(target, 1, 0);
    } else if (isBox(target->getType())) {
      field->moveInside(target, 1, 0);
    } else {
      field->moveOverAndAdjust(target, 1, 0);
    }
    return true;
  }
  // Dropped on no place: a field that lay in one leaves it for its laid-out position, and one that
  // lay in none counts as not dropped.
  if (!current) return false;
  field->moveOut(placeOf(field->getTag()));
  return true;
}

// --- the keyboard ---------------------------------------------------------------------------------

PreschoolKeyboard* FieldTestScene::keyboard() {
  // Null when there is no overlay or it has no keyboard; each caller tests for that.
  CollegeMenu* menu = Application::getMenu();
  return menu ? menu->getKeyboard() : nullptr;
}

void FieldTestScene::openKeyboard(PreschoolField* slot) {
  PreschoolKeyboard* kb = keyboard();
  // While the keyboard is up, a touch on another slot is ignored, and the slot to type into stays
  // the one keyboardTyped() marks.
  if (!kb || kb->isKeyboardVisible()) return;
  // Slots typed before stay typed while the keyboard still reports here.
  if (kb->getDelegate() != static_cast<PreschoolKeyboardDelegate*>(this) || kb->getLength() != slots_.size())
    kb->setLength(int(slots_.size()));
  kb->setType(true);
  // Set before the keyboard is shown, so that anything it reports from then on reaches this layer.
  kb->setDelegate(this);
  kb->showKeyboard(slot->getSlotNumber());
}

void FieldTestScene::releaseKeyboard() {
  PreschoolKeyboard* kb = keyboard();
  // A keyboard that reports to someone else is in use there and is left alone.
  if (!kb || kb->getDelegate() != static_cast<PreschoolKeyboardDelegate*>(this)) return;
  // Taken off before hiding, so the hide does not start a page move through keyboardEnded().
  kb->removeDelegate();
  if (kb->isKeyboardVisible()) kb->hideKeyboard();
  // Its reports no longer come here to bring the page down.
  page_->stopActionByTag(kPageMoveTag);
  page_->setPosition(Vec2(0, areaBottom_));
}

void FieldTestScene::keyboardTyped(const std::vector<std::string>& typed, int index) {
  // The two lists may differ in length; what has no counterpart is passed over.
  const std::size_t n = std::min(typed.size(), slots_.size());
  for (std::size_t j = 0; j < n; ++j) slots_[j]->setValue(typed[j]);
  // The slot after the one just typed is the one the next key goes to.
  const long current = long(index) + 1;
  for (std::size_t j = 0; j < slots_.size(); ++j) slots_[j]->setCheck(long(j) == current);
  if (current >= 0 && std::size_t(current) < slots_.size()) liftAboveKeyboard(slots_[std::size_t(current)]);
}

// Brings the page down gradually, where releaseKeyboard() sets it at once.
void FieldTestScene::keyboardEnded() { movePage(areaBottom_); }

void FieldTestScene::liftAboveKeyboard(PreschoolField* slot) {
  PreschoolKeyboard* kb = keyboard();
  if (!kb) return;
  const Rect box = pictureBox(slot);
  // The slot's lower edge in the window with the page where it belongs.
  const float lowered = page_->convertToWorldSpace(box.origin).y - (page_->getPosition().y - areaBottom_);
  const float top = kb->actualHeight() + getContentSize().height * 0.02f;
  // A slot already clear of the keyboard gives 0, which brings a lifted page back to rest.
  movePage(areaBottom_ + std::max(0.0f, top - lowered));
}

void FieldTestScene::movePage(float y) {
  // Ends the move under way first; two at once would both set the position. It comes before the
  // comparison, as a page passing through `y` would otherwise return early and glide on to the old
  // goal.
  page_->stopActionByTag(kPageMoveTag);
  if (page_->getPosition().y == y) return;
  Action* move = easeExponentialOut(MoveTo::create(kPageMoveSeconds, Vec2(0, y)));
  if (!move) return;
  // The tag is how the next move and releaseKeyboard() find this one to stop it.
  move->setTag(kPageMoveTag);
  page_->runAction(move);
}
