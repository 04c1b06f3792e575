// How a question reacts to touches, drops and keys, how its verdict is formed, and how the
// right answer is shown. The answer texts themselves are pure functions (QuestionAnswer.h);
// this file gathers what the fields show and moves them.

#include <cjson/cJSON.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "engine/actions/Actions.h"
#include "engine/actions/Ease.h"
#include "engine/input/Touch.h"
#include "source/exercise/FoliaExplanation.h"
#include "source/exercise/PreschoolField.h"
#include "source/exercise/PreschoolKeyboard.h"
#include "source/exercise/Question.h"
#include "source/exercise/QuestionAnswer.h"
#include "source/exercise/QuestionLayout.h"
#include "source/layout/KivoDesigner.h"
#include "source/shell/Application.h"
#include "source/widgets/KivoMenuButton.h"

using namespace engine;

namespace {

// Both end tags are included. Field indexes run from 0 to kMaxFields - 1, and the tables below
// that are indexed by field have this size.
constexpr int kMaxFields = Question::kLastFieldTag - Question::kFirstFieldTag + 1;
// The return after the keyboard closed: a later one replaces it.
constexpr int kReturnActionTag = 0x6b62;

// No field gives -1, so callers can test a missing link and an index out of range with the same
// comparison.
int indexOf(const Node* field) { return field ? field->getTag() - Question::kFirstFieldTag : -1; }

bool isKind(const PreschoolField* f, std::initializer_list<const char*> kinds) {
  if (!f) return false;
  for (const char* k : kinds) {
    if (f->getType() == k) return true;
  }
  return false;
}

bool isSlot(const PreschoolField* f) { return isKind(f, {"keysholder", "keysholderbig", "letter"}); }
bool isPlaceholder(const PreschoolField* f) { return isKind(f, {"dragplaceholder", "dragplaceholdershort"}); }

bool isSelectionKind(QuestionKind k) {
  return k == QuestionKind::Domino || k == QuestionKind::MarkCorrectWords || k == QuestionKind::MarkCorrectAnswers ||
         k == QuestionKind::WeightQuestions;
}
bool isTypingKind(QuestionKind k) { return k == QuestionKind::TypeOnKeyboard || k == QuestionKind::FillEmptyPlaces; }
bool isOrderKind(QuestionKind k) { return k == QuestionKind::PutInOrder || k == QuestionKind::PutInOrderAnswerText; }
bool isPlaceKind(QuestionKind k) { return k == QuestionKind::PutOnPlace || k == QuestionKind::PutOnPlaceAnswerText; }
bool isBoxKind(QuestionKind k) { return k == QuestionKind::PutInBox || k == QuestionKind::PutInBlackHoleBox; }

// The word a definition's element 1 holds, its escapes read; "" when it holds no text.
std::string definitionWord(const std::string& definition) {
  // Text that does not parse gives a null root. cJSON's lookups accept null and find nothing, so a
  // broken definition ends as "" like one without a text.
  std::unique_ptr<cJSON, decltype(&cJSON_Delete)> root(cJSON_ParseWithLength(definition.data(), definition.size()),
                                                       &cJSON_Delete);
  const cJSON* value = cJSON_GetArrayItem(root.get(), 1);
  return cJSON_IsString(value) && value->valuestring ? std::string(value->valuestring) : std::string();
}

// A field's value text (a JSON text) read as the text it shows.
std::string valueWord(const std::string& value) {
  // Decoding turns escapes into the characters they stand for. A value that is not a JSON string
  // falls back to innerText on the raw text.
  std::unique_ptr<cJSON, decltype(&cJSON_Delete)> root(cJSON_ParseWithLength(value.data(), value.size()),
                                                       &cJSON_Delete);
  if (cJSON_IsString(root.get()) && root->valuestring) return root->valuestring;
  return innerText(value);
}

// The fields of the question in tag order (gaps of refused definitions skipped).
std::vector<PreschoolField*> fieldsOf(const Question& q) {
  std::vector<PreschoolField*> out;
  for (int i = 0; i < kMaxFields; ++i) {
    if (PreschoolField* f = q.fieldAt(i)) out.push_back(f);
  }
  return out;
}

// The highest index a field of the question holds, -1 without fields.
int lastIndex(const Question& q) {
  for (int i = kMaxFields - 1; i >= 0; --i) {
    if (q.fieldAt(i)) return i;
  }
  return -1;
}

// Slots come in tag order, and the keyboard's typed texts are paired with them by position: typed
// text 0 belongs to the first slot, whatever its field index.
std::vector<PreschoolField*> slotsOf(const Question& q) {
  std::vector<PreschoolField*> out;
  for (PreschoolField* f : fieldsOf(q)) {
    if (isSlot(f)) out.push_back(f);
  }
  return out;
}

// Where rows of fields must end: the title panel's width, the question node's without one.
float rowWidth(const Question& q) {
  if (Node* title = q.getTitleNode()) return title->getContentSize().width;
  return q.getQuestionNode() ? q.getQuestionNode()->getContentSize().width : 0;
}

Vec2 dropPoint(const Question& q, const Touch* touch) {
  KivoNode* node = q.getQuestionNode();
  return node && touch ? node->convertToNodeSpace(touch->getLocation()) : Vec2();
}

// A field's scaled size, as the question measured it when it laid the rows out.
QuestionLayout::Item itemOf(const PreschoolField* f) {
  QuestionLayout::Item item;
  const Size size = f->getContentSize();
  item.width = size.width * f->getScaleX();
  item.height = size.height * f->getScaleY();
  item.index = indexOf(f);
  return item;
}

// The index of the target `field` is linked to, when that target is a fixed field (a box, a
// base piece, a placeholder) that links back; -1 otherwise.
int linkedTarget(const PreschoolField* field, int fixedCount, bool needsBackLink) {
  // A box can hold several answers but links back to one of them, the last put in. With answers A
  // and B both in box 0, the box points to B, so A counts only when no back link is asked for.
  // Places and puzzle pieces hold a single answer and do need the link both ways.
  const PreschoolField* target = field ? field->getCovalue() : nullptr;
  int index = indexOf(target);
  if (!target || index < 0 || index >= fixedCount) return -1;
  if (needsBackLink && target->getCovalue() != field) return -1;
  return index;
}

// Unlinks `field` from whatever it is linked to, and that from it.
void unlink(PreschoolField* field) {
  PreschoolField* old = field->getCovalue();
  // The old target may already point to another field, as a box does after a later drop. Clearing
  // it regardless would cut that other field's link.
  if (old && old->getCovalue() == field) old->setCovalue(nullptr);
  field->setCovalue(nullptr);
}

// The layout's reference sizes, as the question's construction reads them.
QuestionLayout::Reference referenceOf(const Question& q) {
  KivoNode* node = q.getQuestionNode();
  return QuestionLayout::reference(KivoDesigner::getNodeSize("question:imagebox", "image"),
                                   node ? node->getContentSize().height : 0);
}

// The layout rules that centre a row on x = 0 stand for the question node's middle.
float middleOf(const Question& q) {
  KivoNode* node = q.getQuestionNode();
  return node ? node->getContentSize().width / 2 : 0;
}

// Where `field`, an answer of a kind whose loose answers have no row of their own to go back
// to, stood when the question was built: a black hole's copy in the centred row of copies, a
// puzzle piece on the pile of pieces.
std::optional<Vec2> looseStart(const Question& q, const PreschoolField* field) {
  // An empty result tells takeOut that this kind has no loose start here, and it then calls
  // renderPositions instead. The same happens for a copy whose slot number lies outside the row.
  const QuestionLayout::Reference r = referenceOf(q);
  if (q.getKind() == QuestionKind::Puzzle) return QuestionLayout::puzzlePieceStart(r.unit) + Vec2(middleOf(q), 0);
  if (q.getKind() != QuestionKind::PutInBlackHoleBox) return std::nullopt;
  const std::vector<Vec2> row = QuestionLayout::blackHoleCopies(q.getAnswerCount(), r, q.getHasPicture());
  const int slot = field->getSlotNumber();
  if (slot < 0 || size_t(slot) >= row.size()) return std::nullopt;
  return row[size_t(slot)] + Vec2(middleOf(q), 0);
}

// A placed answer let go where no place is comes out of its place, back to where the loose
// answers stand: without this a field put in by mistake could never be taken out again, and a
// question whose answer leaves one out could no longer be right.
void takeOut(Question& q, PreschoolField* field) {
  unlink(field);
  if (field->getBox()) field->moveOut(field->getPosition(), true);
  field->setPlaced(true);  // no bounce back into the place it has left
  if (std::optional<Vec2> start = looseStart(q, field)) {
    field->moveToXY(*start, true);
  } else {
    q.renderPositions();
  }
}

}  // namespace

// --- touches ---------------------------------------------------------------------------------

void Question::touchBegan(Node* node, Touch* touch, Event* event) {
  // Shared with keyboardTyped: whichever of touch or key comes first calls forward on the next
  // button, and touched_ keeps the other from repeating it.
  if (!touched_) {
    if (nextButton_) nextButton_->forward(true, true);
    touched_ = true;
  }
  if (answered_) return;
  // An open explanation takes the touch for itself: it is closed, and the field under the finger
  // neither changes its mark nor opens the keyboard.
  if (explanationPanel_ && explanationPanel_->isOpen()) {
    touchFinished("close", touch, event);
    return;
  }
  PreschoolField* field = dynamic_cast<PreschoolField*>(node);
  if (!field) return;
  const QuestionKind kind = data_.kind;

  if (isTypingKind(kind)) {
    // While the keyboard is up, touching another slot does nothing; the slot to type in then moves
    // on through keyboardTyped.
    if (!keyboard_ || keyboard_->isKeyboardVisible()) return;
    int slot = std::max(0, field->getSlotNumber());
    if (kind == QuestionKind::TypeOnKeyboard) {
      // The first showing starts at slot 0 wherever the learner touched, later ones at the touched
      // slot. A field without a slot number counts as slot 0 here, but opens nothing when filling
      // holes.
      if (keyboardFirstShow_) slot = 0;
      keyboardFirstShow_ = false;
    } else if (field->getSlotNumber() < 0) {
      return;  // a word of the text, not a hole
    }
    field->setCheck(true);
    keyboard_->showKeyboard(slot);
    placeQuestionNodeCallerAboveKeyboard(field);
    return;
  }

  if (!isSelectionKind(kind)) return;
  // The mark is switched before the loop, so the loop below collects the state after this touch.
  field->setCheck(!field->getCheck());
  // Candidates are the fixed fields for MarkCorrectWords, the fields after the fixed ones for
  // Domino, and the first answerCount_ fields otherwise. Domino with 2 fixed fields and 3 answers
  // looks at indexes 2, 3 and 4.
  int first = 0, count = answerCount_;
  if (kind == QuestionKind::MarkCorrectWords) count = fixedCount_;
  if (kind == QuestionKind::Domino) first = fixedCount_;
  const int touchedIndex = indexOf(field);
  std::vector<bool> marked;
  std::vector<int> markedIndexes;
  for (int i = first; i < first + count; ++i) {
    PreschoolField* f = i >= 0 && i < kMaxFields ? fieldAt(i) : nullptr;
    // With a single right answer the marks work as a choice of one: marking a field clears the
    // others. Touching the marked field again leaves none marked.
    if (f && f->getCheck() && data_.answerNumbers.size() == 1 && i != touchedIndex) f->setCheck(false);
    const bool on = f && f->getCheck();
    marked.push_back(on);
    if (on) markedIndexes.push_back(i);
  }
  answerText_ = bracketed(markedIndexes);
  // Weight questions have no wrong choice, so they count as successful whatever is marked. The
  // other kinds need a readable answer and exactly its marks.
  success_ = kind == QuestionKind::WeightQuestions ||
             (data_.answerValid && selectionIsRight(data_.answerNumbers, first, marked));
}

// Turns a drop into links between fields or into a new order, by kind. Apart from PutAroundBox,
// which sets its own text and verdict, the drag kinds then let judgeDrop build the text and
// compare it. Returning early leaves the text and verdict of the last judged drop in place.
bool Question::touchEnded(Node* node, Touch* touch, Event*) {
  if (answered_) return false;
  Application::playMove();
  PreschoolField* field = dynamic_cast<PreschoolField*>(node);
  if (!field || !questionNode_) return false;
  const QuestionKind kind = data_.kind;
  const Vec2 drop = dropPoint(*this, touch);
  const int index = indexOf(field);

  if (kind == QuestionKind::PutAroundBox) {
    PreschoolField* box = fieldAt(0);
    if (!box || box == field) return success_;
    // Answer fields follow the fixed ones, so with 1 fixed field, field 3 reads code 2 of
    // answerPositions. A missing code becomes -1, which placeMeetsCode does not accept anywhere.
    const size_t position = size_t(std::max(0, index - fixedCount_));
    const int code = position < data_.answerPositions.size() ? data_.answerPositions[position] : -1;
    // The box's picture and middle, in the question node's space like the drop point.
    Rect bounds = box->insideBounds();
    if (Node* picture = box->getChildByTag(PreschoolField::kBackgroundTag)) {
      bounds = box->nodeToParentTransform().applyToRect(picture->boundingBox());
    }
    const Rect inner = box->insideBounds();
    const bool met = placeMeetsCode(code, drop, bounds, Vec2(inner.midX(), inner.midY()));
    if (met) {
      for (float factor : aroundFitFactors(code, false)) field->moveInside(box, factor, index);
      // A place beside the box is where the learner let go.
      field->setPlaced(true);
      field->setCovalue(box);
    } else if (field->getCovalue() == box) {
      takeOut(*this, field);
    } else {
      field->setCovalue(nullptr);
    }
    // Shown as the box kinds show theirs: per answer field 0 when it is at its place, else -1.
    std::vector<int> places;
    // The walk goes to the last index in use and writes -1 for a gap, so entry k still belongs to
    // field fixedCount_ + k.
    for (int i = fixedCount_, last = lastIndex(*this); i <= last; ++i) {
      PreschoolField* f = fieldAt(i);
      places.push_back(f && f->getCovalue() == box ? 0 : -1);
    }
    const int placed = int(std::count(places.begin(), places.end(), 0));
    placedCount_ = placed;
    outsideCount_ = std::max(0, answerCount_ - placed);
    answerText_ = targetsAnswerText(places);
    success_ = met;
    return success_;
  }

  if (isOrderKind(kind)) {
    // The current order: the order list's fields, then any it does not name.
    // A drop re-orders every field: each is looked up once.
    const std::vector<PreschoolField*> fields = fieldsOf(*this);
    std::vector<PreschoolField*> byIndex(kMaxFields, nullptr);
    for (PreschoolField* f : fields) byIndex[size_t(indexOf(f))] = f;
    std::vector<int> current;
    current.reserve(fields.size());
    std::vector<bool> seen(kMaxFields, false);
    // The seen table drops repeated indexes, and byIndex drops those without a field. Together
    // with the loop after it, current then names each field exactly once.
    for (int i : orderList_) {
      if (i >= 0 && i < kMaxFields && !seen[size_t(i)] && byIndex[size_t(i)]) {
        seen[size_t(i)] = true;
        current.push_back(i);
      }
    }
    for (PreschoolField* f : fields) {
      if (!seen[size_t(indexOf(f))]) current.push_back(indexOf(f));
    }
    std::vector<Vec2> positions;
    positions.reserve(current.size());
    for (int i : current) positions.push_back(byIndex[size_t(i)]->getPosition());
    const float top = top_ + titleOffset_;  // the start the rows had at construction
    const std::vector<int> picks = readingOrder(positions, top, itemOf(field).height);
    std::vector<int> order;
    order.reserve(picks.size());
    // Kept from drop to drop: a fresh block this large would make the allocator gather up every
    // small block the last frame let go, which costs more than the whole re-ordering.
    static std::vector<QuestionLayout::Item> items;
    // The block is shared between calls and still holds the items of the last drop. Clearing it
    // empties the list but keeps the memory.
    items.clear();
    // A pick is a position in current, not a field index, and must be translated. With current {2,
    // 0, 1} and picks {1, 0, 2} the new order is {0, 2, 1}.
    for (int k : picks) {
      order.push_back(current[size_t(k)]);
      items.push_back(itemOf(byIndex[size_t(current[size_t(k)])]));
    }
    const std::vector<Vec2> places = QuestionLayout::orderRows(items, top, rowWidth(*this));
    for (size_t k = 0; k < order.size() && k < places.size(); ++k)
      byIndex[size_t(order[k])]->moveToXY(places[k], true);
    // Stored before judging, because judgeDrop builds the text of the order kinds from orderList_.
    orderList_ = order;
    judgeDrop();
    return success_;
  }

  if (kind == QuestionKind::ConnectItems) {
    // In this kind the left column is indexes 0 to left - 1 and the right column follows it, so
    // comparing an index with left tells the side.
    const int left = int(data_.fixed.size());
    const bool fromLeft = index < left;
    PreschoolField* other = nullptr;
    // Looks for the first field of the opposite column under the drop point. A drop on the same
    // column or on empty ground keeps the present connections.
    for (PreschoolField* f : fieldsOf(*this)) {
      const bool inLeft = indexOf(f) < left;
      if (f != field && inLeft != fromLeft && f->insideBounds().containsPoint(drop)) {
        other = f;
        break;
      }
    }
    if (other) {
      // Both former partners are released before the new pair is linked; otherwise a third field
      // would keep pointing at one that now belongs elsewhere. If the two were already partners,
      // the first line clears the other's link and the pair is simply linked again below.
      if (PreschoolField* p = field->getCovalue()) p->setCovalue(nullptr);
      if (PreschoolField* p = other->getCovalue()) p->setCovalue(nullptr);
      // The left field is the one linked with true whichever end was dragged, so a connection is
      // set up the same way from both sides.
      PreschoolField* l = fromLeft ? field : other;
      PreschoolField* r = fromLeft ? other : field;
      l->setCovalue(r, true);
      r->setCovalue(l, false);
    }
    for (PreschoolField* f : fieldsOf(*this)) {
      PreschoolField* partner = f->getCovalue();
      // Marks are rebuilt from the links for all fields, so one that just lost its partner loses
      // its mark too.
      f->setCheck(partner != nullptr && partner->getCovalue() == f);
    }
    judgeDrop();
    return success_;
  }

  if (!isBoxKind(kind) && kind != QuestionKind::Puzzle && !isPlaceKind(kind)) return false;

  PreschoolField* target = nullptr;
  // The dragged field is left out because it may itself lie under the drop point. Fixed fields
  // have the lowest indexes, so a placeholder is found before an answer lying on it.
  for (int i = 0; i < kMaxFields; ++i) {
    PreschoolField* f = fieldAt(i);
    if (f && f != field && !f->isDisabled() && f->insideBounds().containsPoint(drop)) {
      target = f;
      break;
    }
  }
  if (target && indexOf(target) >= fixedCount_) return success_;  // on another answer: nothing

  if (!target) {
    if (field->getCovalue() || field->getBox()) takeOut(*this, field);
  } else if (kind == QuestionKind::Puzzle || isPlaceKind(kind)) {
    // A target is free when it has no link, or when its link is not returned. One properly held by
    // another answer turns the drop away: no link changes, and the dropped field keeps the target
    // it had.
    PreschoolField* occupant = target->getCovalue();
    if (!occupant || (occupant != field && occupant->getCovalue() != target)) {
      if (PreschoolField* old = field->getCovalue(); old && old != target) {
        // Off its first target, which is free again and takes back its own width.
        unlink(field);
        field->moveOut(field->getPosition(), true);
      }
      if (field->getCovalue() != target) {
        field->setCovalue(target);
        target->setCovalue(field);
        field->moveOverAndAdjust(target, 1.0f, index);
      }
    }
  } else {
    if (field->getCovalue() != target) {
      // Just the old box's link is cleared, and just if it points here. The field's own link needs
      // no clearing since the next line overwrites it.
      if (PreschoolField* old = field->getCovalue(); old && old->getCovalue() == field) old->setCovalue(nullptr);
      field->setCovalue(target);
      target->setCovalue(field);
      std::optional<float> factor = 0.4f;
      if (kind == QuestionKind::PutInBox) {
        const size_t position = size_t(std::max(0, index - fixedCount_));
        // Without answerPositions code 0 applies and the field is fitted with factor 0.0. If the
        // list exists but is too short, -1 gives no factor and the field is not fitted.
        int code = 0;
        if (data_.hasAnswerPositions) {
          code = position < data_.answerPositions.size() ? data_.answerPositions[position] : -1;
        }
        factor = boxFitFactor(code);
      }
      if (factor) {
        field->moveInside(target, *factor, index);
      } else if (PreschoolField* oldBox = field->getBox(); oldBox && oldBox != target) {
        // Without a fit moveInside is not called, so the box the field was in before has to give
        // it up here.
        oldBox->removeItem(field, 0);
      }
    }
  }
  if (kind == QuestionKind::PutInBox) renderPositions();
  judgeDrop();
  return success_;
}

// Builds the answer text from the links or the order as they stand now and compares it with the
// expected text, character by character. It reads no drop position, so links and orderList_ must
// be up to date before the call. showCorrectAnswers uses it too, to build the text of the answer
// it shows.
void Question::judgeDrop() {
  const QuestionKind kind = data_.kind;
  bool complete = true;
  switch (kind) {
    case QuestionKind::PutInBox:
    case QuestionKind::Puzzle:
    case QuestionKind::PutOnPlace: {
      std::vector<int> targets;
      // A missing field still writes -1, which keeps the later entries at their own positions in
      // the text.
      for (int i = fixedCount_, last = lastIndex(*this); i <= last; ++i) {
        targets.push_back(linkedTarget(fieldAt(i), fixedCount_, kind != QuestionKind::PutInBox));
      }
      answerText_ = targetsAnswerText(targets);
      break;
    }
    case QuestionKind::PutInBlackHoleBox: {
      std::vector<int> boxOfCopy;
      for (int i = fixedCount_, last = lastIndex(*this); i <= last; ++i) {
        // Missing fields are skipped here, unlike above: this text holds counts, and a -1 for a
        // gap would be counted as a copy lying outside.
        if (fieldAt(i)) boxOfCopy.push_back(linkedTarget(fieldAt(i), fixedCount_, false));
      }
      answerText_ = blackHoleAnswerText(boxOfCopy, fixedCount_);
      break;
    }
    case QuestionKind::ConnectItems: {
      const int left = int(data_.fixed.size());
      const int right = int(data_.items.size());
      std::vector<int> partners;
      for (int i = 0; i < left; ++i) {
        PreschoolField* f = fieldAt(i);
        PreschoolField* p = f ? f->getCovalue() : nullptr;
        // With 3 left fields, a partner at index 4 is number 1 of the right column. No partner
        // gives a negative number and so counts as unpaired.
        const int r = indexOf(p) - left;
        const bool paired = p && p->getCovalue() == f && r >= 0 && r < right;
        partners.push_back(paired ? r : -1);
        // A left field without a partner makes the question wrong even if the texts were equal.
        complete = complete && paired;
      }
      answerText_ = targetsAnswerText(partners);
      break;
    }
    case QuestionKind::PutOnPlaceAnswerText: {
      std::vector<std::optional<std::string>> placed;
      for (int i = 0; i < fixedCount_ && i < kMaxFields; ++i) {
        PreschoolField* holder = fieldAt(i);
        // Other fixed fields may stand among the placeholders; they add nothing to the text.
        if (!isPlaceholder(holder)) continue;
        PreschoolField* on = holder->getCovalue();
        if (on && on->getCovalue() == holder) {
          placed.emplace_back(on->getValue());
        } else {
          placed.emplace_back(std::nullopt);
        }
      }
      answerText_ = quotedPlacesAnswerText(placed);
      break;
    }
    case QuestionKind::PutInOrder:
      answerText_ = targetsAnswerText(orderList_);
      break;
    case QuestionKind::PutInOrderAnswerText: {
      std::vector<std::string> values;
      for (int i : orderList_) {
        if (PreschoolField* f = i >= 0 && i < kMaxFields ? fieldAt(i) : nullptr) values.push_back(f->getValue());
      }
      answerText_ = orderTextsAnswerText(values);
      break;
    }
    default:
      // The remaining kinds get their text and verdict elsewhere, so both must stay as they are.
      return;
  }
  // Counts follow the links, whichever way a field went.
  if (kind != QuestionKind::ConnectItems && !isOrderKind(kind)) {
    int placed = 0;
    for (int i = fixedCount_; i < kMaxFields; ++i) {
      // The back link is asked for in the same kinds as in the texts above, so a field counts as
      // placed exactly when it has a target there. With 5 answers and 2 placed, 3 are outside.
      if (linkedTarget(fieldAt(i), fixedCount_, !isBoxKind(kind)) >= 0) ++placed;
    }
    placedCount_ = placed;
    outsideCount_ = std::max(0, answerCount_ - placed);
  }
  // A question whose answer could not be read cannot become right, even if both texts happen to
  // match.
  success_ = complete && data_.answerValid && answerText_ == data_.answerText;
}

// --- keys ------------------------------------------------------------------------------------

void Question::keyboardTyped(const std::vector<std::string>& typed, int index) {
  Application::playMove();
  if (!touched_) {
    if (nextButton_) nextButton_->forward(true, true);
    touched_ = true;
  }
  // A negative index stops here, before slots, text or verdict change.
  if (index < 0) return;
  const std::vector<PreschoolField*> slots = slotsOf(*this);
  // The slots are written again from the whole typed list, not just the one last typed, up to the
  // shorter of the two.
  for (size_t i = 0; i < slots.size() && i < typed.size(); ++i) slots[i]->setValue(typed[i]);
  // The mark moves to the slot after the one just typed. With 4 slots and index 3, current is 4,
  // so no slot is marked and nothing is scrolled.
  const size_t current = size_t(index) + 1;
  for (size_t i = 0; i < slots.size(); ++i) slots[i]->setCheck(i == current);
  if (current < slots.size() && questionNode_) {
    PreschoolField* slot = slots[current];
    placeQuestionNodeCallerAboveKeyboard(slot);
    const float half = slot->insideBounds().size.height * 0.5f;
    const float bottom = slot->getPosition().y - half;
    // The slot's lower edge is measured in the space the question node moves in. With the edge at
    // 30 and the node at y -50 the edge lies at -20, so the node moves to -30, which brings the
    // edge to exactly 0.
    if (bottom + questionNode_->getPosition().y < 0) {
      questionNode_->runAction(
          easeBounceOut(MoveTo::create(0.3f, Vec2(questionNode_->getPosition().x, -bottom))));
    }
  }
  answerText_ = joinedSlotTexts(typed, slots.size());
  // The right word closes the keyboard at once, without waiting for the learner to finish.
  // Anything else leaves it open for more typing.
  if (keyboardSuccessful(typed)) {
    if (keyboard_) keyboard_->hideKeyboard();
    normalizeQuestionNode();
    success_ = true;
  } else {
    success_ = false;
  }
}

void Question::keyboardFinishes(const std::vector<std::string>& typed) {
  // After the question is answered, a late end of typing must not change its text or verdict.
  // Before that the keyboard closes here whether the word is right or wrong.
  if (answered_) return;
  if (keyboard_) keyboard_->hideKeyboard();
  normalizeQuestionNode();
  answerText_ = joinedSlotTexts(typed, slotsOf(*this).size());
  success_ = keyboardSuccessful(typed);
}

bool Question::keyboardSuccessful(const std::vector<std::string>& typed) {
  if (!data_.answerValid) return false;
  // The joined text is compared, so how the letters are split over the slots does not matter.
  // Texts beyond the last slot are left out: with 3 slots, "c", "a", "t", "s" compares as "cat".
  return joinedSlotTexts(typed, slotsOf(*this).size()) == data_.answerWord;
}

void Question::keyboardEnded() {
  stopActionByTag(kReturnActionTag);
  Action* back = easeBounceOut(MoveTo::create(1.0f, homePosition_));
  // The tag belongs on the eased action, because that is the one being run and the one
  // stopActionByTag can find on the next call.
  back->setTag(kReturnActionTag);
  runAction(back);
  if (questionNode_ && questionNode_->getPosition() != questionNodeHome_) {
    questionNode_->runAction(easeBounceOut(MoveTo::create(1.0f, questionNodeHome_)));
  }
  for (PreschoolField* f : fieldsOf(*this)) {
    // Slots keep their marks; other fields lose theirs.
    if (!isSlot(f)) f->setCheck(false);
  }
}

// Drag and selection kinds already have their verdict from the last touch and pass it on. Typing
// kinds go through the keyboard's callTyped instead, so operationFinal is not called from here for
// them.
void Question::isSuccess() {
  if (isTypingKind(data_.kind)) {
    normalizeQuestionNode();
    if (keyboard_) keyboard_->callTyped();
    return;
  }
  operationFinal(success_);
}

// --- the right answer ------------------------------------------------------------------------

void Question::showCorrectAnswers() {
  // The fields show the answer and build its text; the verdict stays what the learner gave.
  const bool verdict = success_;
  const QuestionKind kind = data_.kind;
  const std::vector<int>& answer = data_.answerNumbers;
  // Indexes from the answer data are not limited to existing fields. Any outside the range gives
  // null, which the cases below skip.
  auto field = [&](int i) { return i >= 0 && i < kMaxFields ? fieldAt(i) : nullptr; };

  switch (kind) {
    case QuestionKind::ConnectItems: {
      const int left = int(data_.fixed.size());
      const int right = int(data_.items.size());
      for (size_t i = 0; i < answer.size() && int(i) < left; ++i) {
        PreschoolField* l = field(int(i));
        // Entry i of the answer is the right-column partner of left field i. With 3 left fields
        // and answer {1, 0, 2}, field 0 is joined to field 4.
        PreschoolField* r = answer[i] >= 0 && answer[i] < right ? field(left + answer[i]) : nullptr;
        if (!l || !r) continue;
        // Wrong partners of either end are released first, so they do not keep a one-sided link. A
        // pair the learner already joined correctly is left linked.
        if (PreschoolField* p = l->getCovalue(); p && p != r) p->setCovalue(nullptr);
        if (PreschoolField* p = r->getCovalue(); p && p != l) p->setCovalue(nullptr);
        l->setCheck(false);
        r->setCheck(false);
        l->setCovalue(r, true);
        r->setCovalue(l, false);
        l->setCorrect(true);
        r->setCorrect(true);
      }
      judgeDrop();
      break;
    }
    case QuestionKind::Domino:
    case QuestionKind::MarkCorrectWords:
    case QuestionKind::MarkCorrectAnswers:
      if (kind == QuestionKind::MarkCorrectAnswers) {
        // The learner's marks are first all shown as wrong, then the answer's fields as right. The
        // order matters: a correctly marked field passes through both steps and must end as right.
        for (PreschoolField* f : fieldsOf(*this)) {
          if (!f->getCheck()) continue;
          f->setCheck(false);
          f->setCorrect(false);
        }
      }
      for (int i : answer) {
        if (PreschoolField* f = field(i)) {
          f->setCheck(false);
          f->setCorrect(true);
        }
      }
      break;
    case QuestionKind::WeightQuestions:
      for (PreschoolField* f : fieldsOf(*this)) {
        if (!f->getCheck()) continue;
        f->setCorrect(true);
        const int i = indexOf(f);
        // The answer numbers hold one weight per field index here. If several fields are marked,
        // the one with the highest index that has a weight decides.
        if (i >= 0 && size_t(i) < answer.size()) chosenWeight_ = answer[size_t(i)];
      }
      break;
    case QuestionKind::PutInBox: {
      for (int b = 0; b < fixedCount_; ++b) {
        if (PreschoolField* box = field(b)) box->resetInsidePositions();
      }
      renderPositions();
      for (int i = fixedCount_; i < kMaxFields; ++i) {
        PreschoolField* f = field(i);
        if (!f) continue;
        const size_t position = size_t(i - fixedCount_);
        const int b = position < answer.size() ? answer[position] : -1;
        PreschoolField* box = b >= 0 && b < fixedCount_ ? field(b) : nullptr;
        // A missing code counts as 0 here, while a learner's drop treats it as no fit when a
        // position list exists. The shown answer is fitted with 0.7 for code 6 and 0.4 for the
        // others.
        const int code = position < data_.answerPositions.size() ? data_.answerPositions[position] : 0;
        if (box) {
          if (PreschoolField* old = f->getCovalue(); old && old != box && old->getCovalue() == f) old->setCovalue(nullptr);
          f->setCovalue(box);
          box->setCovalue(f);
          f->moveInside(box, code == 6 ? 0.7f : 0.4f, i);
        } else {
          // The answer puts this field in no box, so its link must go, or judgeDrop would still
          // count it as placed.
          unlink(f);
        }
        f->setCorrect(true);
      }
      judgeDrop();
      break;
    }
    case QuestionKind::PutInBlackHoleBox: {
      std::vector<PreschoolField*> copies;
      // The answer gives counts, not particular copies, so copies are handed out in index order.
      // With answer {1, 2, 1} the first two go to box 0, the third to box 1, and the fourth stays
      // outside.
      for (int i = fixedCount_; i < kMaxFields; ++i) {
        if (PreschoolField* f = field(i)) copies.push_back(f);
      }
      size_t next = 0;
      for (int b = 0; b < fixedCount_; ++b) {
        PreschoolField* box = field(b);
        const int count = size_t(b) + 1 < answer.size() ? answer[size_t(b) + 1] : 0;
        for (int c = 0; c < count && next < copies.size() && box; ++c, ++next) {
          PreschoolField* copy = copies[next];
          // A copy already linked to this box is not fitted a second time.
          if (copy->getCovalue() != box) {
            if (PreschoolField* old = copy->getCovalue(); old && old->getCovalue() == copy) old->setCovalue(nullptr);
            copy->setCovalue(box);
            box->setCovalue(copy);
            copy->moveInside(box, 0.4f, indexOf(copy));
          }
          copy->setCorrect(true);
        }
      }
      // The rest stay outside: one row centred below the answer area, on the node's middle as
      // at construction.
      const std::vector<Vec2> row = QuestionLayout::blackHoleCopies(
          int(copies.size() - std::min(next, copies.size())), referenceOf(*this), hasPicture_);
      for (size_t k = next; k < copies.size(); ++k) {
        PreschoolField* copy = copies[k];
        // Out of the box it may lie in, which forgets it as it forgets the box.
        if (copy->getBox()) copy->moveOut(copy->getPosition(), true);
        unlink(copy);
        copy->setCorrect(true);
        copy->runAction(ScaleTo::create(0.5f, 1.0f));
        // The row was laid out for the leftover copies alone, so the first of them, number next,
        // takes place 0.
        copy->moveToXY(row[k - next] + Vec2(middleOf(*this), 0), true);
      }
      judgeDrop();
      break;
    }
    case QuestionKind::PutAroundBox:
      for (int i = fixedCount_; i < kMaxFields; ++i) {
        if (PreschoolField* f = field(i)) {
          f->setCheck(false);
          f->setCorrect(true);
        }
      }
      break;
    case QuestionKind::FillEmptyPlaces:
      for (PreschoolField* f : fieldsOf(*this)) {
        if (!isKind(f, {"keysholder", "keysholderbig"})) continue;
        const int i = indexOf(f);
        // A hole's right word stands in its own definition, so field 2 reads entry 2 of the fixed
        // definitions.
        f->setValue(size_t(i) < data_.fixed.size() ? definitionWord(data_.fixed[size_t(i)]) : std::string());
        f->setCorrect(true);
        // -1 means no hole noted yet, so the tag of the first hole is kept and later ones do not
        // replace it.
        if (firstHoleTag_ == -1) firstHoleTag_ = f->getTag();
      }
      break;
    case QuestionKind::TypeOnKeyboard: {
      const std::vector<PreschoolField*> slots = slotsOf(*this);
      for (size_t j = 0; j < slots.size(); ++j) {
        // A slot beyond the answer's texts is emptied, so nothing the learner typed stays in it.
        slots[j]->setValue(j < data_.answerStrings.size() ? data_.answerStrings[j] : std::string());
        slots[j]->setCorrect(true);
      }
      break;
    }
    case QuestionKind::PutInOrder:
    case QuestionKind::PutInOrderAnswerText: {
      const std::vector<PreschoolField*> fields = fieldsOf(*this);
      std::vector<bool> used(kMaxFields, false);
      std::vector<int> order;
      // Each field is taken once at most, whatever the answer repeats, and the loop after the
      // answer adds the rest. The order thus holds every field exactly once.
      auto take = [&](PreschoolField* f) {
        used[size_t(indexOf(f))] = true;
        order.push_back(indexOf(f));
      };
      if (kind == QuestionKind::PutInOrder) {
        for (int i : answer) {
          if (PreschoolField* f = field(i); f && !used[size_t(i)]) take(f);
        }
      } else {
        for (const std::string& text : data_.answerStrings) {
          for (PreschoolField* f : fields) {
            // The stored value is a JSON text and is decoded before comparing. Equal texts go to
            // different fields: answer "a", "b", "a" over fields "a", "a", "b" gives the order 0,
            // 2, 1.
            if (!used[size_t(indexOf(f))] && valueWord(f->getValue()) == text) {
              take(f);
              break;
            }
          }
        }
      }
      // Fields the answer does not name keep a place after the named ones.
      for (PreschoolField* f : fields) {
        if (!used[size_t(indexOf(f))]) take(f);
      }
      std::vector<QuestionLayout::Item> items;
      for (int i : order) items.push_back(itemOf(fieldAt(i)));
      const float top = top_ + titleOffset_;
      const std::vector<Vec2> places = QuestionLayout::orderRows(items, top, rowWidth(*this), 1.1f);
      for (size_t k = 0; k < order.size(); ++k) {
        PreschoolField* f = fieldAt(order[k]);
        f->moveToXY(places[k], true);
        f->setCorrect(true);
      }
      orderList_ = order;
      judgeDrop();
      break;
    }
    case QuestionKind::PutOnPlace:
    case QuestionKind::PutOnPlaceAnswerText:
    case QuestionKind::Puzzle: {
      // Every answer leaves its target first, so each target is free for its own answer.
      for (int i = fixedCount_; i < kMaxFields; ++i) {
        PreschoolField* f = field(i);
        if (!f || !f->getCovalue()) continue;
        // The link is cleared on both sides, since the placing below takes a target as free when
        // it has no link.
        unlink(f);
        f->moveOut(f->getPosition(), true);
      }
      if (kind != QuestionKind::Puzzle) renderPositions();
      auto place = [&](PreschoolField* f, PreschoolField* target) {
        f->setCovalue(target);
        target->setCovalue(f);
        f->moveOverAndAdjust(target, 1.0f, indexOf(f));
        if (kind != QuestionKind::Puzzle) f->setCorrect(true);
      };
      if (kind == QuestionKind::PutOnPlaceAnswerText) {
        // Two placeholders asking for the same text each need a field of their own, so a field
        // once used is passed over and the next match is taken.
        std::vector<bool> used(kMaxFields, false);
        for (int h = 0; h < fixedCount_; ++h) {
          PreschoolField* holder = field(h);
          if (!isPlaceholder(holder)) continue;
          for (int i = fixedCount_; i < kMaxFields; ++i) {
            PreschoolField* f = field(i);
            if (!f || used[size_t(i)]) continue;
            const std::string definition = size_t(i - fixedCount_) < data_.items.size()
                                               ? data_.items[size_t(i - fixedCount_)]
                                               : std::string();
            FieldDefinition read;
            // The match uses the value in the answer's own definition. One that cannot be read
            // fits no placeholder.
            if (readFieldDefinition(definition, read) && read.value == holder->getValue()) {
              used[size_t(i)] = true;
              place(f, holder);
              break;
            }
          }
        }
      } else {
        for (int i = fixedCount_; i < kMaxFields; ++i) {
          PreschoolField* f = field(i);
          const size_t position = size_t(i - fixedCount_);
          if (!f || position >= answer.size()) continue;
          PreschoolField* target = answer[position] >= 0 && answer[position] < fixedCount_ ? field(answer[position]) : nullptr;
          // If two answers name the same target, the one with the lower index gets it and the
          // other stays loose.
          if (target && !target->getCovalue()) place(f, target);
        }
      }
      judgeDrop();
      break;
    }
    default:
      break;
  }
  // judgeDrop may have set success_ from the answer just shown, so the learner's verdict is put
  // back last. answerText_ is not restored and keeps the text of the shown answer.
  success_ = verdict;
}
