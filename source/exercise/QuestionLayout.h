#pragma once
// Where a question's parts and answer fields go, as pure functions of sizes: nothing here reads
// the scene file or touches a node, so every rule can be tried with explicit numbers.
//
// Positions of fields are in the question node's space (origin at its lower-left corner) and
// are the fields' centres unless said otherwise. "Width" where a row or line must end is the
// title panel's width, or the question node's when the question has no title panel.
//
// Reference values, from the laid-out size W x H of "question:imagebox" / "image" and the
// question node's height: unit U = W / 1.6, spacing S = W x 1.2 truncated, top T = the node's
// height. Every rule that would divide by a zero size skips that scaling; a scale that is not
// finite is 1.

#include <vector>

#include "engine/base/Geometry.h"

namespace QuestionLayout {

// A field of width 10000 (the "newline" kind) breaks a flowing line and is not placed.
constexpr float kLineBreakWidth = 10000;

struct Reference {
  float w = 0, h = 0;  // W, H
  float unit = 0;      // U
  float spacing = 0;   // S
  float top = 0;       // T
};
Reference reference(const engine::Size& imageBox, float nodeHeight);

// What a placement reads of one field: its scaled size and the few kinds that change a rule.
struct Item {
  float width = 0, height = 0;
  int index = 0;          // the field's index (tag - 200)
  bool longLabel = false; // "longlabel": ends a row of text answers
  bool word = false;      // "word" or "wordbig": gives a flowing text its line height
  bool picture = false;   // a picture item of a connect column
  float scale = 1;        // a puzzle piece's picture scale
};
inline bool isLineBreak(const Item& item) { return item.width >= kLineBreakWidth; }

// --- the screen frame -------------------------------------------------------------------------
// The navigation bar: as wide as the question, 160 scaled high, its lower edge 76 (tablet) or
// 36 (phone) scaled pixels plus its height below the frame's top.
engine::Rect navigationBar(float questionWidth, float frameHeight, float scaleRatio, bool tablet);
// The shade behind a title label of `label` size (origin: its lower-left corner in the label).
engine::Rect titleShade(const engine::Size& label, float scaleRatio);
// A picture is tall when its height is above 0.6 of its width; one of width 0 is not.
bool isTallPicture(const engine::Size& picture);
// The scale of a math title's picture: the design scale (halved on phones), shrunk to
// `panelWidth` when the picture would be wider.
float mathTitleScale(float pictureWidth, float panelWidth, float designScale, bool tablet);
// The number label shows at half its font size when the number has more than three characters.
bool halvesNumberFont(int questionNumber);
// The chapter badge of chapter index 2 is scaled to 0.8 and moved left by a tenth of its width.
constexpr float kSmallBadgeScale = 0.8f;

// How far the picture box must stand lower so that its picture, zoomed to `zoomedHeight` from
// the box's origin at `originY` (its middle a third of that height above the origin), stays
// `margin` inside a screen `screenHeight` high; never so far that the frame, `frameHalfHeight`
// around the origin, leaves the bottom, and 0 when it already fits.
float pictureBoxLowering(float originY, float zoomedHeight, float frameHalfHeight, float screenHeight, float margin);

// --- "TypeOnKeyboard" -------------------------------------------------------------------------
struct LetterRow {
  std::vector<engine::Vec2> positions;
  float nodeScale = 1;  // the question node's scale: below 1 when the row was too wide
};
// One row at y = T - slot height / 2, the first slot one slot width from the left edge. A row
// wider than `width` shrinks the node by width / row width and stands centred on the node's
// middle; otherwise every slot moves right by (node width - row width) / 2 - (question width -
// node width) / 2 - first slot width / 2.
LetterRow letterRow(const std::vector<Item>& slots, float top, float nodeWidth, float questionWidth, float width);

// --- "MarkCorrectAnswers", "WeightQuestions" --------------------------------------------------
// Text answers two to a row from (0, T); a row ends after an odd index or a "longlabel".
std::vector<engine::Vec2> textAnswers(const std::vector<Item>& answers, float top, float scaleRatio);
// Picture answers by their count `n` (the table of places for 1 to 7; more all at (0, 0)).
std::vector<engine::Vec2> pictureAnswers(int n, const Reference& r, float width, bool hasPicture);
// A picture answer's scale: 1, shrunk to W when the picture is wider, so that pictures 1.1 W
// apart never cover each other; 1 for a picture of no width.
float pictureAnswerScale(float pictureWidth, const Reference& r);

// --- "PutInOrder", "PutInOrder[AnswerText]" ---------------------------------------------------
// Rows from (0, top): a field's centre at (x + width / 2, y - height); a field that would pass
// `width` starts a new row 1.1 of its height lower (one alone on its row stays there, however
// wide); x advances by `advance` times each width. The order kinds' re-ordering and right
// answer use the same rows.
std::vector<engine::Vec2> orderRows(const std::vector<Item>& fields, float top, float width, float advance = 1.0f);

// --- "MarkCorrectWords", "FillEmptyPlaces" ----------------------------------------------------
struct Flow {
  std::vector<engine::Vec2> positions;  // one per item; a line break keeps (0, 0)
  std::vector<bool> placed;             // false for line breaks
  int lines = 0;
  float lowestLine = 0;  // the centre line of the last line
  float widestLine = 0;
  engine::Rect textArea;  // origin (0, U), size (widest line, U - lowest line)
};
// Lines from the top: the first centre line at T minus half the first field's height, each
// next lower by the height of the first "word" or "wordbig" field (without one, the tallest
// field's). A field that would pass `width` starts a new line (one alone on its line stays);
// a line break field starts one. A single line is centred in the node.
Flow flowLines(const std::vector<Item>& fields, float top, float width, float nodeWidth, float unit);

// --- "PutOnPlace", "PutOnPlace[AnswerText]" ---------------------------------------------------
struct PlaceFlow {
  std::vector<engine::Vec2> format;   // one per format field; a line break keeps (0, 0)
  std::vector<engine::Vec2> answers;  // one per answer
  float looseRowY = 0;
};
// The format fields in lines from (0, T - half the first one's height), a line ending when the
// next field would pass the node's width or at a line break; each next line lower by the
// tallest height met so far. The answers then stand in one row two such heights below the last
// line, from x = 0, each advancing by its width.
PlaceFlow placeFlow(const std::vector<Item>& format, const std::vector<Item>& answers, float top, float nodeWidth);

// --- "Puzzle" ---------------------------------------------------------------------------------
// The six places: two rows of three from (-1.6 U, 4 x (0.9 U truncated)), each shifted by its
// offset times the piece scale; x advances by a piece's width minus its scaled x offset, and
// after the third the row drops by 200 times the third piece's scale.
std::vector<engine::Vec2> puzzlePlaces(const std::vector<Item>& pieces, float unit);
// Where every movable piece starts.
engine::Vec2 puzzlePieceStart(float unit);
// The seam between puzzle places kept apart, in parts of a piece's size.
constexpr float kPuzzleSeam = 0.04f;
// The places above with each piece's own size kept clear: a piece that would cover the one
// before it in its row (or come closer than a seam of its width) moves right until the seam
// separates them, and the pieces after it in the row move with it; the second row moves down
// until it lies wholly below the first, a seam of the fourth piece's height apart. Places
// already that far apart stay as they are.
std::vector<engine::Vec2> keepPuzzlePlacesApart(std::vector<engine::Vec2> places, const std::vector<Item>& pieces);

// --- "PutInBlackHoleBox" ----------------------------------------------------------------------
// The boxes: S apart from S x B / -2, at y = 1.5 U.
std::vector<engine::Vec2> blackHoleBoxes(int boxes, const Reference& r);
// The copies: S apart from S x (N - 1) / -2 (also the loose start x), at y = -0.5 U with a
// picture and -0.7 U without.
std::vector<engine::Vec2> blackHoleCopies(int copies, const Reference& r, bool hasPicture);

// --- "PutInBox", "PutAroundBox" ---------------------------------------------------------------
struct BoxRow {
  std::vector<engine::Vec2> positions;
  float looseStartX = 0;
  float top = 0;  // T after the boxes: their y minus the box height
};
// The boxes in a row at y = T - U. Text boxes: 1.1 times the first box's width apart, the row
// centred in the node. Picture boxes: from S x (B - 1) / -2 plus half a box width, 1.2 box
// widths apart; the loose start x becomes S x (items - 1) / -2.
BoxRow boxRow(const std::vector<Item>& boxes, bool pictures, int items, const Reference& r, float nodeWidth);
// The items in rows from (startX, top), advancing by their widths; an item that would pass
// the node's width starts a new row one item height lower.
std::vector<engine::Vec2> itemRows(const std::vector<Item>& items, float top, float startX, float nodeWidth);

// --- "Domino" ---------------------------------------------------------------------------------
// T lowered by 0.1 (tablet) or 0.3 (phone) of the node's height.
float dominoTop(float top, float nodeHeight, bool tablet);
// The shade behind the format pieces: as wide as the frame, 1.2 times the first piece's larger
// side high, at (0, 30 scaled).
engine::Rect dominoShade(float frameWidth, const Item& firstPiece, float scaleRatio);
// The format pieces in a row at y = T - the first piece's height, advancing by 0.9 of each
// width, the row then centred in the node.
std::vector<engine::Vec2> dominoFormat(const std::vector<Item>& pieces, float top, float nodeWidth);
// The answer pieces from x = (node width - n x the first piece's larger side) / 2 at y = half
// the shade's height - the first piece's height / 2.1, advancing by 1.4 of each width; a piece
// that would pass the node's width starts a new row at the left, one shade height lower.
std::vector<engine::Vec2> dominoAnswers(const std::vector<Item>& pieces, float shadeHeight, float nodeWidth);

// --- "Review" ---------------------------------------------------------------------------------
// The scroll view's frame in the node: 0.9 of its width, its height, centred.
engine::Rect reviewView(const engine::Size& node);

// --- "ConnectItems" ---------------------------------------------------------------------------
// One column: x = half the item width (left) or node width - half of it (right); the first
// centre at T - its height (T - height / 1.6 for a picture), each next 1.2 of its height lower.
std::vector<engine::Vec2> connectColumn(const std::vector<Item>& items, bool left, float top, float nodeWidth);

// --- fitting the answers on the screen -------------------------------------------------------
// Where the answers may stand, in the question's space: inside `frame` by `margin` at the sides
// and the bottom, and `margin` below `top` (the lowest edge of the bar and the title panel).
// A picture box `picture` (empty: none) standing in that area leaves two choices: the part
// beside it (on its wider side) and the part below it; otherwise the one area.
std::vector<engine::Rect> answerAreas(const engine::Size& frame, float top, const engine::Rect& picture, float margin);
struct BlockFit {
  bool moves = false;   // false: the block lies inside an area and stays
  float scale = 1;      // what the question node's scale is multiplied by: at most 1
  engine::Vec2 centre;  // where the block's centre goes
};
// The block of answers (in the question's space) inside the first area that holds it stays;
// otherwise it is shrunk (never grown) to the area that keeps it largest (the first of equals),
// centred across it and moved up or down only as far as brings it inside. Without an area, or
// for an empty block, nothing moves.
BlockFit fitBlock(const engine::Rect& block, const std::vector<engine::Rect>& areas);

// --- the keyboard -----------------------------------------------------------------------------
// How far the question must move up so that a field whose position lies at `fieldY` on the
// screen, `fieldHeight` high, stands with its position minus its full height above a keyboard
// `keyboardHeight` high; 0 when it already does.
float keyboardLift(float fieldY, float fieldHeight, float keyboardHeight);

}  // namespace QuestionLayout
