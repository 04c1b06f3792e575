#pragma once
// Judging a question's answer, as pure functions of what its fields show: the answer texts the
// drag kinds build and compare with "answer" as plain text, the reading order of re-ordered
// fields, where a dropped field stands against its box, and the verdict of the selection kinds.
// QuestionChecking.cpp gathers the fields' state and calls these.

#include <optional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"

// Each entry followed by a comma, the last comma dropped, in square brackets: "[a,b]"; "[]"
// for none.
std::string bracketed(const std::vector<std::string>& entries);
std::string bracketed(const std::vector<int>& numbers);

// "PutInBox", "Puzzle", "PutOnPlace": per answer field the index of the target it lies on
// (-1: none). "ConnectItems": per left field its partner's index in the right column (-1).
// "PutInOrder": the field indexes in their order.
inline std::string targetsAnswerText(const std::vector<int>& targets) { return bracketed(targets); }

// "PutInBlackHoleBox": `boxOfCopy` holds per copy the index of the box it lies in (anything
// outside 0 to boxCount - 1: in none). "[outside,count of box 0,...]".
std::string blackHoleAnswerText(const std::vector<int>& boxOfCopy, int boxCount);

// "PutOnPlace[AnswerText]": per placeholder the value text (a JSON text, with its quotes) of
// the answer lying on it, nullopt when empty. Each value without its first and last character
// ("" under two characters), an empty placeholder as "-1,", all in double quotes.
std::string quotedPlacesAnswerText(const std::vector<std::optional<std::string>>& placed);

// "PutInOrder[AnswerText]": the fields' value texts (as stored) in their order, bracketed.
inline std::string orderTextsAnswerText(const std::vector<std::string>& values) { return bracketed(values); }

// The reading order of fields standing at `positions` (their current order): the row of each
// is (top - y) / height rounded half away from zero (a height of 0 or less counts as 1); the
// order takes the smallest row first, within a row the smallest x, equal places keeping their
// current order. Each position's index appears once.
std::vector<int> readingOrder(const std::vector<engine::Vec2>& positions, float top, float height);

// Whether a field dropped at `drop` meets its "answerPositions" `code` against a box with
// bounds `bounds` and middle `middle`, all in the same coordinates: 0, 5, 6 inside (edges
// count), 1 above the middle, 2 below, 3 left, 4 right; any other code never.
bool placeMeetsCode(int code, engine::Vec2 drop, const engine::Rect& bounds, engine::Vec2 middle);

// "PutInBox": the factor a field is fitted into its box with, by its code (0: 0.0, 5: 0.4,
// 6: 0.7); nullopt: not fitted.
std::optional<float> boxFitFactor(int code);
// "PutAroundBox", a met code: the factors the field is fitted with in turn (0: {0.0}, 5: {0.4,
// 1.0}, 6: {1.0}); none for the outside places. When the answer is shown code 6 fits with 0.7.
std::vector<float> aroundFitFactors(int code, bool showingAnswer);

// The selection kinds: right when every index of `answer` names a marked candidate and as many
// candidates are marked as `answer` holds indexes. Candidates are the fields `first` to
// `first` + marked.size() - 1, `marked` their marks; an index naming no candidate counts as
// unmarked, and an index written twice names its field once.
bool selectionIsRight(const std::vector<int>& answer, int first, const std::vector<bool>& marked);

// The typing kinds: the typed texts paired with the slots up to the shorter of the two, joined
// in slot order.
std::string joinedSlotTexts(const std::vector<std::string>& typed, size_t slotCount);
