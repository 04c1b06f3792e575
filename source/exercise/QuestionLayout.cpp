/*
 * Turns the measured sizes of a question's parts into positions, scales and rectangles; it draws
 * nothing and keeps no state between calls. Heights are counted upward, so each row layout starts
 * at a top and subtracts as it goes down. Most of them walk a cursor along a row, x being the next
 * left edge, and emit centres in input order, so that results match their items by index. Some
 * results feed later steps: puzzlePlaces gives the places that keepPuzzlePlacesApart spreads, and
 * answerAreas gives the areas that fitBlock chooses from.
 */
#include "source/exercise/QuestionLayout.h"

#include <algorithm>
#include <cmath>
#include <string>

using engine::Rect;
using engine::Size;
using engine::Vec2;

namespace QuestionLayout {

namespace {

// Catches the NaN or infinity that a zero divisor or an overflow leaves, before it can spread into
// positions.
float finiteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

}  // namespace

// Image layouts measure in these values: a box 160 wide gives unit 100 and spacing 192, the
// spacing cut to a whole number. The top is the node's own height, from which offsets are
// subtracted.
Reference reference(const Size& imageBox, float nodeHeight) {
  Reference r;
  r.w = imageBox.width;
  r.h = imageBox.height;
  r.unit = r.w / 1.6f;
  r.spacing = std::trunc(r.w * 1.2f);
  r.top = nodeHeight;
  return r;
}

// --- the screen frame ---------------------------------------------------------------------------

Rect navigationBar(float questionWidth, float frameHeight, float scaleRatio, bool tablet) {
  // The gap lies above the bar, so both are taken off the frame height: at ratio 1 and height 768
  // the bar starts at 532 on a tablet and at 572 otherwise.
  const float height = scaleRatio * 160;
  const float gap = scaleRatio * (tablet ? 76.0f : 36.0f);
  return Rect(0, frameHeight - (gap + height), questionWidth, height);
}

// Wider than the label by 50 scaled units on either side, but trimmed by 50 at top and bottom: a
// 300 by 120 label at ratio 1 gives x -50, y 50, width 400, height 20.
Rect titleShade(const Size& label, float scaleRatio) {
  // A label lower than the trimmed margins gets no shade rather than one of negative height.
  return Rect(-scaleRatio * 50, scaleRatio * 50, std::max(0.0f, label.width + scaleRatio * 100),
              std::max(0.0f, label.height - scaleRatio * 100));
}

// The width is tested first, so an empty picture counts as not tall instead of dividing by zero.
bool isTallPicture(const Size& picture) { return picture.width > 0 && picture.height / picture.width > 0.6f; }

// The panel width only ever shrinks the picture: 1000 wide at scale 1 in a panel of 800 becomes
// 0.8, while a narrow one keeps its design scale.
float mathTitleScale(float pictureWidth, float panelWidth, float designScale, bool tablet) {
  float scale = finiteOr(designScale * (tablet ? 1.0f : 0.5f), 1.0f);
  if (pictureWidth > 0 && pictureWidth * scale > panelWidth) scale = panelWidth / pictureWidth;
  return finiteOr(scale, 1.0f);
}

// Counts characters, so 1000 is the first positive number to qualify; a minus sign counts too.
bool halvesNumberFont(int questionNumber) { return std::to_string(questionNumber).size() > 3; }

// The zoomed picture's centre sits a third of its height above originY. With originY 400, zoomed
// height 480, half frame 100, screen 768 and margin 8, its top is 800 and passes the limit by 40;
// the room below is 292, so the result is 40. The smaller of the two wins, so that curing the top
// does not push the frame past the bottom margin.
float pictureBoxLowering(float originY, float zoomedHeight, float frameHalfHeight, float screenHeight, float margin) {
  const float top = originY + zoomedHeight / 3 + zoomedHeight / 2;
  const float past = top + margin - screenHeight;
  const float room = originY - frameHalfHeight - margin;
  const float lower = std::min(past, room);
  return std::isfinite(lower) && lower > 0 ? lower : 0;
}

// --- "TypeOnKeyboard" ---------------------------------------------------------------------------

LetterRow letterRow(const std::vector<Item>& slots, float top, float nodeWidth, float questionWidth, float width) {
  LetterRow row;
  if (slots.empty()) return row;
  float rowWidth = 0;
  for (const Item& s : slots) rowWidth += s.width;
  const float first = slots.front().width;
  float start = first * 0.5f;  // the first centre one slot width from the left edge
  // Positions of a row that is too wide stay unscaled and are centred on the node; the caller has
  // to apply nodeScale for the row to fit the width.
  if (rowWidth > width && rowWidth > 0) {
    const float scale = width / rowWidth;
    row.nodeScale = std::isfinite(scale) && scale > 0 ? scale : 1.0f;
    start = nodeWidth * 0.5f - rowWidth * 0.5f;
  } else {
    // The half slot added above cancels out here, leaving nodeWidth - (rowWidth + questionWidth) /
    // 2: for 600, 200 and 800 the row starts at 100. With equal node and question widths this is
    // plain centring.
    start += (nodeWidth - rowWidth) * 0.5f - (questionWidth - nodeWidth) * 0.5f - first * 0.5f;
  }
  float x = start;
  for (const Item& s : slots) {
    row.positions.emplace_back(x + s.width * 0.5f, top - s.height * 0.5f);
    x += s.width;
  }
  return row;
}

// --- "MarkCorrectAnswers", "WeightQuestions" ----------------------------------------------------

std::vector<Vec2> textAnswers(const std::vector<Item>& answers, float top, float scaleRatio) {
  // Two columns, steered by each answer's own index and not by its place in the list: an even
  // index leaves room for a neighbour, an odd one or a long label ends the row. The drop uses the
  // height of the answer that ends the row. With answers 200 by 40, top 500 and ratio 1, the
  // centres are (100, 480) and (320, 480), and the next row's top is 435.
  std::vector<Vec2> out;
  out.reserve(answers.size());
  float x = 0, y = top;
  for (const Item& a : answers) {
    out.emplace_back(x + a.width * 0.5f, y - a.height * 0.5f);
    if (a.index % 2 != 0 || a.longLabel) {
      y -= a.height + scaleRatio * 25;
      x = 0;
    } else {
      x += 1.1f * a.width;
    }
  }
  return out;
}

std::vector<Vec2> pictureAnswers(int n, const Reference& r, float width, bool hasPicture) {
  const float W = r.w, H = r.h, T = r.top;
  // Counts 1 to 5 hang from the top, while 6 and 7 are laid out around the origin and ignore both
  // the top and hasPicture.
  switch (n) {
    case 1:
      return {Vec2(-W / 1.4f, T - H)};
    case 2:
      return {Vec2(-W / 1.4f, T - H), Vec2(-W / 1.4f + 1.1f * W, T - H)};
    case 3:
      return {Vec2(-1.1f * W, T - H), Vec2(0, T - H), Vec2(1.1f * W, T - H)};
    case 4: {
      // Without a picture the row drops by 0.8 of a box. For width 800 and boxes 160 wide, the
      // centres lie at -320, -144, 32 and 208.
      const float d = hasPicture ? 0 : 0.8f * H;
      const float x0 = -width / 2 + W / 2;
      std::vector<Vec2> out;
      for (int i = 0; i < 4; ++i) out.emplace_back(x0 + float(i) * 1.1f * W, T - d);
      return out;
    }
    case 5: {
      // Two outer columns of two, with the second answer between them half a box lower. The order
      // of the list decides which answer gets which place.
      const float x0 = -1.1f * W, e = hasPicture ? 0 : 0.6f * H;
      return {Vec2(x0, T - e), Vec2(x0 + 1.1f * W, T - e - H / 2), Vec2(x0 + 2.2f * W, T - e),
              Vec2(x0, T - e - H), Vec2(x0 + 2.2f * W, T - e - H)};
    }
    case 6: {
      const float w = std::trunc(r.unit * 1.6f), h = std::trunc(r.unit * 0.8f);
      return {Vec2(-w, h), Vec2(0, h), Vec2(w, h), Vec2(-w, -h), Vec2(0, -h), Vec2(w, -h)};
    }
    case 7: {
      // The four corners come first, clockwise from the upper left, then the middle column from
      // bottom to top. For unit 100 the corners are at 160 across and 90 up or down, the middle
      // ones at -180, 0 and 180.
      const float w = std::trunc(r.unit * 1.6f), R = std::trunc(r.unit * 0.9f);
      return {Vec2(-w, R), Vec2(w, R), Vec2(w, -R), Vec2(-w, -R), Vec2(0, -2 * R), Vec2(0, 0), Vec2(0, 2 * R)};
    }
    default:
      // Any other positive count still gets one entry for each answer, all at the origin, so
      // indexing by answer stays in range.
      return n > 0 ? std::vector<Vec2>(std::size_t(n), Vec2()) : std::vector<Vec2>();
  }
}

float pictureAnswerScale(float pictureWidth, const Reference& r) {
  // Written as negated comparisons so that NaN is caught as well. Pictures are never enlarged: 240
  // wide in a box of 160 gives two thirds, 100 wide gives 1.
  if (!(pictureWidth > 0) || !(r.w > 0) || r.w >= pictureWidth) return 1.0f;
  return finiteOr(r.w / pictureWidth, 1.0f);
}

// --- "PutInOrder" -------------------------------------------------------------------------------

std::vector<Vec2> orderRows(const std::vector<Item>& fields, float top, float width, float advance) {
  std::vector<Vec2> out;
  out.reserve(fields.size());
  float x = 0, y = top;
  for (const Item& f : fields) {
    // The x > 0 test lets a field wider than the row stay at its start instead of wrapping again.
    // With advance 1.2, width 300 and fields 100 by 40, the third would start at 240 and end at
    // 340, so it goes to a new row 44 lower.
    if (x > 0 && x + f.width > width) {
      y -= 1.1f * f.height;
      x = 0;
    }
    out.emplace_back(x + f.width * 0.5f, y - f.height);
    x += advance * f.width;
  }
  return out;
}

// --- flowing text -------------------------------------------------------------------------------

Flow flowLines(const std::vector<Item>& fields, float top, float width, float nodeWidth, float unit) {
  // Fields are placed in reading order with one line height throughout: that of the first word, or
  // the tallest field when there is no word. Positions and placed flags stay parallel to the
  // fields, line breaks included.
  Flow flow;
  flow.positions.assign(fields.size(), Vec2());
  flow.placed.assign(fields.size(), false);
  float lineHeight = 0;
  bool fromWord = false;
  for (const Item& f : fields) {
    if (f.word) {
      lineHeight = f.height;
      fromWord = true;
      break;
    }
  }
  if (!fromWord)
    for (const Item& f : fields) lineHeight = std::max(lineHeight, f.height);

  float y = fields.empty() ? top : top - fields.front().height * 0.5f;
  float x = 0;
  int line = 0, lastFilled = -1;
  flow.lowestLine = y;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const Item& f = fields[i];
    // A break keeps its zero position and a false placed flag. Several in a row leave blank lines.
    if (isLineBreak(f)) {
      y -= lineHeight;
      x = 0;
      ++line;
      continue;
    }
    if (x > 0 && x + f.width > width) {
      y -= lineHeight;
      x = 0;
      ++line;
    }
    flow.positions[i] = Vec2(x + f.width * 0.5f, y);
    flow.placed[i] = true;
    x += f.width;
    flow.widestLine = std::max(flow.widestLine, x);
    // Set only by a placed field, so breaks at the end do not stretch the text area.
    flow.lowestLine = y;
    // Counts lines that hold a field, not blank ones, so a single line of text is still centred
    // below when breaks surround it.
    if (line != lastFilled) ++flow.lines;
    lastFilled = line;
  }
  if (flow.lines == 1) {
    const float shift = (nodeWidth - flow.widestLine) * 0.5f;
    for (std::size_t i = 0; i < fields.size(); ++i)
      if (flow.placed[i]) flow.positions[i].x += shift;
  }
  flow.textArea = Rect(0, unit, flow.widestLine, unit - flow.lowestLine);
  return flow;
}

PlaceFlow placeFlow(const std::vector<Item>& format, const std::vector<Item>& answers, float top, float nodeWidth) {
  PlaceFlow flow;
  flow.format.assign(format.size(), Vec2());
  float tallest = 0;
  float x = 0, y = format.empty() ? top : top - format.front().height * 0.5f;
  for (std::size_t i = 0; i < format.size(); ++i) {
    const Item& f = format[i];
    // The line height is the tallest field met so far, the current one and breaks included, so row
    // distances can grow further down.
    tallest = std::max(tallest, f.height);
    if (isLineBreak(f)) {
      y -= tallest;
      x = 0;
      continue;
    }
    if (x > 0 && x + f.width > nodeWidth) {
      y -= tallest;
      x = 0;
    }
    flow.format[i] = Vec2(x + f.width * 0.5f, y);
    x += f.width;
  }
  // Without a format the answers' own height spaces the row from the top.
  if (tallest <= 0)
    for (const Item& a : answers) tallest = std::max(tallest, a.height);
  // For one format row 40 high under a top of 500, y is 480 and the loose answers sit at 400. They
  // form a single row that does not wrap.
  flow.looseRowY = y - 2 * tallest;
  x = 0;
  for (const Item& a : answers) {
    flow.answers.emplace_back(x + a.width * 0.5f, flow.looseRowY);
    x += a.width;
  }
  return flow;
}

// --- "Puzzle" -----------------------------------------------------------------------------------

std::vector<Vec2> puzzlePlaces(const std::vector<Item>& pieces, float unit) {
  // One nudge for each of the six places; pieces beyond the sixth get no place, so the result can
  // be shorter than the input.
  static const Vec2 kOffsets[6] = {Vec2(76, 0), Vec2(0, 50), Vec2(-28, -2), Vec2(30, 8), Vec2(42, -132), Vec2(-62, 28)};
  const float rowStart = -unit * 1.6f;
  float x = rowStart, y = 4 * std::trunc(unit * 0.9f);
  std::vector<Vec2> out;
  for (std::size_t i = 0; i < pieces.size() && i < 6; ++i) {
    const float scale = finiteOr(pieces[i].scale, 1.0f);
    const Vec2 offset(kOffsets[i].x * scale, kOffsets[i].y * scale);
    out.emplace_back(x + offset.x, y + offset.y);
    // The nudge is taken off the advance, so it affects the next place too: at unit 100, with
    // pieces 300 wide and scale 1, the first place is at x -84 and the second starts from 64.
    x += pieces[i].width - offset.x;
    if (i == 2) {
      x = rowStart;
      y -= 200 * scale;
    }
  }
  return out;
}

Vec2 puzzlePieceStart(float unit) { return Vec2(0, -2 * unit); }

// Places are only pushed right within a row of three, and the second row only down. Just the
// indexes present in both lists are touched.
std::vector<Vec2> keepPuzzlePlacesApart(std::vector<Vec2> places, const std::vector<Item>& pieces) {
  const std::size_t n = std::min(places.size(), pieces.size());
  auto half = [&](std::size_t i, bool width) { return 0.5f * (width ? pieces[i].width : pieces[i].height); };
  // A thin seam: places that only touched would share an edge, and a drop there would find both.
  auto gap = [&](std::size_t i, bool width) { return kPuzzleSeam * (width ? pieces[i].width : pieces[i].height); };
  for (std::size_t row = 0; row < n; row += 3) {
    float carried = 0;
    for (std::size_t i = row; i < n && i < row + 3; ++i) {
      places[i].x += carried;
      if (i == row) continue;
      // Measured against the neighbour's final position, so the row must be walked left to right.
      // With pieces 100 wide at -84 and -136, the second moves by 152 plus the seam, and the third
      // is carried along by as much before its own test.
      const float clear = places[i - 1].x + half(i - 1, true) + half(i, true) + gap(i, true) - places[i].x;
      if (clear > 0) {
        places[i].x += clear;
        carried += clear;
      }
    }
  }
  if (n > 3) {
    float firstBottom = places[0].y - half(0, false), secondTop = places[3].y + half(3, false);
    for (std::size_t i = 0; i < 3; ++i) firstBottom = std::min(firstBottom, places[i].y - half(i, false));
    for (std::size_t i = 3; i < n; ++i) secondTop = std::max(secondTop, places[i].y + half(i, false));
    // The lowest edge of the first row is compared with the highest of the rest, which then moves
    // as one and keeps its inner offsets: edges at 300 and 320 give a drop of 20 plus the seam.
    const float drop = secondTop + gap(3, false) - firstBottom;
    if (drop > 0)
      for (std::size_t i = 3; i < n; ++i) places[i].y -= drop;
  }
  return places;
}

// --- "PutInBlackHoleBox" ------------------------------------------------------------------------

std::vector<Vec2> blackHoleBoxes(int boxes, const Reference& r) {
  std::vector<Vec2> out;
  const float first = r.spacing * float(boxes) / -2;
  for (int i = 0; i < boxes; ++i) out.emplace_back(first + float(i) * r.spacing, 1.5f * r.unit);
  return out;
}

std::vector<Vec2> blackHoleCopies(int copies, const Reference& r, bool hasPicture) {
  std::vector<Vec2> out;
  // Centred on zero: three copies at spacing 192 lie at -192, 0 and 192.
  const float first = r.spacing * float(copies - 1) / -2;
  const float y = r.unit * (hasPicture ? -0.5f : -0.7f);
  for (int j = 0; j < copies; ++j) out.emplace_back(first + float(j) * r.spacing, y);
  return out;
}

// --- "PutInBox", "PutAroundBox" -----------------------------------------------------------------

BoxRow boxRow(const std::vector<Item>& boxes, bool pictures, int items, const Reference& r, float nodeWidth) {
  BoxRow row;
  const float y = r.top - r.unit;
  row.top = y;
  if (boxes.empty()) return row;
  const float w0 = boxes.front().width;
  const float count = float(boxes.size());
  float first, step;
  if (pictures) {
    // Picture boxes are set out around zero, captions below around the middle of the node: three
    // captions 200 wide in a node of 800 have centres 180, 400 and 620. The first box's width sets
    // the step for all.
    first = r.spacing * (count - 1) / -2 + w0 / 2;
    step = 1.2f * w0;
    row.looseStartX = r.spacing * float(std::max(items - 1, 0)) / -2;
  } else {
    step = 1.1f * w0;
    first = nodeWidth / 2 - (count - 1) * step / 2;
  }
  for (std::size_t i = 0; i < boxes.size(); ++i) row.positions.emplace_back(first + float(i) * step, y);
  // A full height below the centres, which leaves half a box free under the row.
  row.top = y - boxes.front().height;
  return row;
}

std::vector<Vec2> itemRows(const std::vector<Item>& items, float top, float startX, float nodeWidth) {
  std::vector<Vec2> out;
  out.reserve(items.size());
  float x = startX, y = top;
  for (const Item& it : items) {
    // Compared with startX, not 0, because a row may start left of zero. The first item of a row
    // is placed even when it is too wide.
    if (x > startX && x + it.width > nodeWidth) {
      y -= it.height;
      x = startX;
    }
    out.emplace_back(x + it.width * 0.5f, y - it.height * 0.5f);
    x += it.width;
  }
  return out;
}

// --- "Domino" -----------------------------------------------------------------------------------

float dominoTop(float top, float nodeHeight, bool tablet) { return top - (tablet ? 0.1f : 0.3f) * nodeHeight; }

Rect dominoShade(float frameWidth, const Item& firstPiece, float scaleRatio) {
  // Uses the longer side, so the height suffices whichever way the piece is turned.
  return Rect(0, scaleRatio * 30, frameWidth, 1.2f * std::max(firstPiece.width, firstPiece.height));
}

std::vector<Vec2> dominoFormat(const std::vector<Item>& pieces, float top, float nodeWidth) {
  std::vector<Vec2> out;
  if (pieces.empty()) return out;
  const float y = top - pieces.front().height;
  float x = 0, right = 0;
  for (const Item& p : pieces) {
    out.emplace_back(x + p.width * 0.5f, y);
    // Neighbours overlap by a tenth, so x falls short of the real right edge, which is tracked
    // apart for centring. Three pieces 100 wide end at 280; in a node of 400 they shift by 60 to
    // 110, 200 and 290.
    right = std::max(right, x + p.width);
    x += 0.9f * p.width;
  }
  const float shift = (nodeWidth - right) * 0.5f;
  for (Vec2& p : out) p.x += shift;
  return out;
}

std::vector<Vec2> dominoAnswers(const std::vector<Item>& pieces, float shadeHeight, float nodeWidth) {
  std::vector<Vec2> out;
  if (pieces.empty()) return out;
  const float side = std::max(pieces.front().width, pieces.front().height);
  // The start reserves the longer side for each piece, though the steps below follow the actual
  // widths.
  float lineStart = (nodeWidth - float(pieces.size()) * side) / 2;
  float x = lineStart, y = shadeHeight / 2 - pieces.front().height / 2.1f;
  for (const Item& p : pieces) {
    if (x > lineStart && x + p.width > nodeWidth) {
      // Later lines begin at the node's left edge, and the wrap test must then compare with that
      // start.
      lineStart = 0;
      x = 0;
      y -= shadeHeight;
    }
    out.emplace_back(x + p.width * 0.5f, y);
    x += 1.4f * p.width;
  }
  return out;
}

// --- "Review" -----------------------------------------------------------------------------------

Rect reviewView(const Size& node) {
  const float w = node.width * 0.9f;
  return Rect((node.width - w) / 2, 0, w, node.height);
}

// --- "ConnectItems" -----------------------------------------------------------------------------

std::vector<Vec2> connectColumn(const std::vector<Item>& items, bool left, float top, float nodeWidth) {
  std::vector<Vec2> out;
  float y = top;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Item& it = items[i];
    if (i == 0) {
      // A picture at the head of the column sits higher than a text would: 80 high under a top of
      // 500, it is centred at 450, and the next at 354.
      y = top - (it.picture ? it.height / 1.6f : it.height);
    } else {
      y -= 1.2f * it.height;
    }
    out.emplace_back(left ? it.width / 2 : nodeWidth - it.width / 2, y);
  }
  return out;
}

// --- fitting the answers on the screen ----------------------------------------------------------

std::vector<Rect> answerAreas(const Size& frame, float top, const Rect& picture, float margin) {
  const Rect area(margin, margin, frame.width - 2 * margin, top - 2 * margin);
  // No room at all gives an empty list, which makes fitBlock leave the block where it is.
  if (!(area.size.width > 0) || !(area.size.height > 0)) return {};
  const bool hasPicture = picture.size.width > 0 && picture.size.height > 0;
  if (!hasPicture || !picture.intersectsRect(area)) return {area};
  std::vector<Rect> out;
  // Beside the picture: on the side with more room.
  const float left = picture.minX() - margin - area.minX(), right = area.maxX() - (picture.maxX() + margin);
  // At most one side is offered, the left on a tie, and it comes before the area below. With
  // margin 10, frame width 1000 and a picture from 600 to 900, the left has 580 and the right 80.
  if (left >= right && left > 0) out.emplace_back(area.minX(), area.minY(), left, area.size.height);
  if (right > left && right > 0) out.emplace_back(picture.maxX() + margin, area.minY(), right, area.size.height);
  const float below = picture.minY() - margin - area.minY();
  if (below > 0) out.emplace_back(area.minX(), area.minY(), area.size.width, below);
  return out;
}

namespace {

bool holds(const Rect& area, const Rect& block) {
  // A hair of slack: positions that lie exactly on an edge come out of float sums.
  constexpr float kSlack = 0.01f;
  return block.minX() >= area.minX() - kSlack && block.maxX() <= area.maxX() + kSlack &&
         block.minY() >= area.minY() - kSlack && block.maxY() <= area.maxY() + kSlack;
}

// The scale at which both sides fit, never above 1; an unusable ratio counts as 1.
float shrinkInto(const Rect& area, const Rect& block) {
  float scale = 1;
  if (block.size.width > area.size.width) scale = std::min(scale, area.size.width / block.size.width);
  if (block.size.height > area.size.height) scale = std::min(scale, area.size.height / block.size.height);
  return std::isfinite(scale) && scale > 0 ? scale : 1.0f;
}

}  // namespace

BlockFit fitBlock(const Rect& block, const std::vector<Rect>& areas) {
  BlockFit fit;
  fit.centre = Vec2(block.midX(), block.midY());
  // A block with only one side of zero is still fitted.
  if (areas.empty() || (block.size.width <= 0 && block.size.height <= 0)) return fit;
  for (const Rect& area : areas)
    if (holds(area, block)) return fit;
  const Rect* best = nullptr;
  float bestScale = 0;
  for (const Rect& area : areas) {
    const float scale = shrinkInto(area, block);
    // Strictly greater, so the earlier area wins a tie.
    if (!best || scale > bestScale) {
      best = &area;
      bestScale = scale;
    }
  }
  fit.moves = true;
  fit.scale = bestScale;
  // Across, centred; up and down, moved no further than into the area, so that a block just
  // under the title stays just under it.
  const float half = 0.5f * block.size.height * bestScale;
  // Rounding can put low just above high when the block fills the area, and std::clamp needs them
  // in order, hence the test. In an area from 10 to 510, a block 200 high centred at 460 comes
  // down to 410.
  const float low = best->minY() + half, high = best->maxY() - half;
  fit.centre = Vec2(best->midX(), low <= high ? std::clamp(block.midY(), low, high) : best->midY());
  return fit;
}

// --- the keyboard -------------------------------------------------------------------------------

float keyboardLift(float fieldY, float fieldHeight, float keyboardHeight) {
  const float bottom = fieldY - fieldHeight;
  const float lift = keyboardHeight - bottom;
  // A field at 150, 40 high, over a keyboard of 300 rises by 190; one already clear of it stays.
  return bottom < keyboardHeight && std::isfinite(lift) ? lift : 0;
}

}  // namespace QuestionLayout
