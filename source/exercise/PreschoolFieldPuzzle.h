#pragma once
// A piece of a picture puzzle: the bare answer field showing one picture, scaled to the width
// of its place in the scene file ("question:puzzle:A<n>" / "puzzle", n from 1 to pieceCount).
// Base pieces mark the places; movable pieces, numbered after them, are dragged onto them.
// Without a kind or a value it behaves as a plain picture field in every other respect.

#include <string>

#include "source/exercise/PreschoolField.h"

class PreschoolFieldPuzzle : public PreschoolField {
 public:
  static constexpr const char* kPlaceScene = "question:puzzle:A%d";
  static constexpr const char* kPlaceElement = "puzzle";

  // The piece `number` of a puzzle of `pieceCount` pieces; `definition`'s value names the
  // picture (under "content/"). Null when the definition does not read or the node cannot be
  // made. `number` becomes number and idNumber.
  static PreschoolFieldPuzzle* create(int number, const std::string& definition, int pieceCount, bool base);
  static PreschoolFieldPuzzle* create(int number, const FieldDefinition& definition, int pieceCount, bool base);
  bool init(int number, const FieldDefinition& definition, int pieceCount, bool base);
  const char* className() const override { return "PreschoolFieldPuzzle"; }
  // Adds "pieceCount".
  void describe(engine::JsonWriter& out, float windowHeight) const override;
  // As any field's, but the piece stays shown: its background is its picture, which a label's
  // fade over a hole would hide.
  void moveOverAndAdjust(PreschoolField* box, float value, int index) override;

  // The place a piece belongs to, from 1: number + 1 for a base piece, number + 1 - pieceCount
  // for a movable one.
  static int placeIndex(int number, int pieceCount, bool base);
  // "question:puzzle:A<n>".
  static std::string placeSceneName(int place);

  int getPieceCount() const { return pieceCount_; }

 private:
  int pieceCount_ = 0;
};
