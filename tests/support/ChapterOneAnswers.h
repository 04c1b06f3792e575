#pragma once
// How each sample question of chapter 1 is answered with the headless commands, and the reading
// of a dump the answers need: the program tests and the in-process chapter scenario play the
// same table.

#include <cjson/cJSON.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace chapterone {

// The first node of class `cls`, depth-first; null when none.
inline const cJSON* findClass(const cJSON* node, const std::string& cls) {
  if (!node) return nullptr;
  const cJSON* c = cJSON_GetObjectItemCaseSensitive(node, "class");
  if (cJSON_IsString(c) && cls == c->valuestring) return node;
  const cJSON* k = nullptr;
  cJSON_ArrayForEach(k, cJSON_GetObjectItemCaseSensitive(node, "children")) {
    if (const cJSON* found = findClass(k, cls)) return found;
  }
  return nullptr;
}

// Every answer field (a node with "kind") below `node`, depth-first.
inline void fieldsOf(const cJSON* node, std::vector<const cJSON*>& out) {
  if (!node) return;
  if (cJSON_GetObjectItemCaseSensitive(node, "kind")) out.push_back(node);
  const cJSON* k = nullptr;
  cJSON_ArrayForEach(k, cJSON_GetObjectItemCaseSensitive(node, "children")) fieldsOf(k, out);
}

// A field's box in window pixels ([x, y, w, h], y down) and its picture's (child tag 1).
struct Box {
  float x = 0, y = 0, w = 0, h = 0;
  bool holds(float px, float py) const { return px >= x && px <= x + w && py >= y && py <= y + h; }
};
inline Box boxOf(const cJSON* node) {
  Box b;
  const cJSON* a = cJSON_GetObjectItemCaseSensitive(node, "box");
  if (cJSON_GetArraySize(a) == 4) {
    b.x = float(cJSON_GetArrayItem(a, 0)->valuedouble);
    b.y = float(cJSON_GetArrayItem(a, 1)->valuedouble);
    b.w = float(cJSON_GetArrayItem(a, 2)->valuedouble);
    b.h = float(cJSON_GetArrayItem(a, 3)->valuedouble);
  }
  return b;
}
inline const cJSON* childTagged(const cJSON* node, int tag) {
  const cJSON* k = nullptr;
  cJSON_ArrayForEach(k, cJSON_GetObjectItemCaseSensitive(node, "children")) {
    const cJSON* t = cJSON_GetObjectItemCaseSensitive(k, "tag");
    if (cJSON_IsNumber(t) && t->valueint == tag) return k;
  }
  return nullptr;
}

// `actions` with each "drop TAG TARGET" line written out as a drag-field to a free point of
// TARGET, from `fields` (those of the question as it opens); "" when a target has none.
inline std::string withDrops(const std::string& actions, const std::vector<const cJSON*>& fields) {
  std::map<int, const cJSON*> byTag;
  for (const cJSON* f : fields) byTag[cJSON_GetObjectItemCaseSensitive(f, "tag")->valueint] = f;
  std::istringstream in(actions);
  std::string out;
  for (std::string line; std::getline(in, line);) {
    int tag = 0, target = 0;
    if (std::sscanf(line.c_str(), "drop %d %d", &tag, &target) != 2) {
      out += line + "\n";
      continue;
    }
    if (!byTag.count(target)) return "";
    const Box place = boxOf(byTag[target]);
    const cJSON* picture = childTagged(byTag[target], 1);
    if (!picture) return "";
    const Box p = boxOf(picture);
    const float cx = p.x + p.w / 2, cy = p.y + p.h / 2;
    // Points of the place on a grid, nearest its middle first.
    bool found = false;
    float best = 0, bx = 0, by = 0;
    for (int i = 1; i < 20; ++i) {
      for (int j = 1; j < 20; ++j) {
        const float px = place.x + place.w * float(i) / 20, py = place.y + place.h * float(j) / 20;
        bool covered = false;
        for (const auto& [t, f] : byTag)
          if (t < target && boxOf(f).holds(px, py)) covered = true;
        const float d = (px - cx) * (px - cx) + (py - cy) * (py - cy);
        if (!covered && (!found || d < best)) {
          found = true;
          best = d;
          bx = px;
          by = py;
        }
      }
    }
    if (!found) return "";
    out += "drag-field " + std::to_string(tag) + " " + std::to_string(target) + " " + std::to_string(bx - cx) + " " +
           std::to_string(by - cy) + "\n";
  }
  return out;
}
// How each sample question of chapter 1 is answered with the headless commands: field i has the
// tag 200 + i in the order the question builds them (fixed fields first); the typing kinds show
// the keyboard as they open. "drop TAG TARGET" is a drag-field to the point of TARGET nearest
// its middle that lies on no field of a lower tag (a drop goes to the first field in tag order
// under it). `wrong` is null for the kinds that are right whatever is done. `movesOn`: the way
// on is open from the start, so the arrow leads to the next question.
struct Answering {
  int index;
  const char* type;
  const char* right;
  const char* wrong;
  bool movesOn = false;
};

inline const Answering kChapterOne[] = {
    {0, "ConnectItems", "drag-field 200 205\ndrag-field 201 203\ndrag-field 202 204\n",
     "drag-field 200 203\ndrag-field 201 205\ndrag-field 202 204\n"},
    {1, "Review", "", nullptr, true},
    {2, "Domino", "tap-field 205\n", "tap-field 203\n"},
    {3, "PutInBox", "drag-field 202 200\ndrag-field 203 201\ndrag-field 204 200\ndrag-field 205 201\n",
     "drag-field 202 201\ndrag-field 203 201\ndrag-field 204 200\ndrag-field 205 201\n"},
    // Above the box: the drop point above the box's middle.
    {4, "PutAroundBox", "drag-field 201 200 0 -20\n", "drag-field 201 200 0 20\n"},
    // Two copies for Léa, one for Tom, one left out.
    {5, "PutInBlackHoleBox", "drag-field 202 200\ndrag-field 203 200\ndrag-field 204 201\n",
     "drag-field 202 200\ndrag-field 203 201\ndrag-field 204 201\n"},
    // The places overlap, so each piece goes to a point of its place that no place before it
    // covers ("drop" lines, worked out from the question as it opens).
    {6, "Puzzle", "drop 206 200\ndrop 207 201\ndrop 208 202\ndrop 209 203\ndrop 210 204\ndrop 211 205\n",
     "drop 207 200\ndrop 206 201\ndrop 208 202\ndrop 209 203\ndrop 210 204\ndrop 211 205\n"},
    // Right once its sounds have been heard (13.3 s, 2 s, then 2.2 s).
    {7, "Listening", "advance 18\n", nullptr},
    {8, "MarkCorrectWords", "tap-field 203\ntap-field 208\n", "tap-field 201\ntap-field 208\n"},
    {9, "FillEmptyPlaces", "type 58\n", "type 59\n"},
    {10, "PutOnPlace", "drag-field 207 205\ndrag-field 209 201\n", "drag-field 207 201\ndrag-field 209 205\n"},
    {11, "PutOnPlace[AnswerText]", "drag-field 210 202\ndrag-field 208 205\n",
     "drag-field 208 202\ndrag-field 210 205\n"},
    // Dropped a little left of a field, a field goes before it.
    {12, "PutInOrder", "drag-field 201 200 -20 0\n", "drag-field 202 200 -20 0\n"},
    {13, "PutInOrder[AnswerText]", "drag-field 201 200 -20 0\nadvance 1\ndrag-field 203 200 -20 0\n",
     "drag-field 201 200 -20 0\n"},
    {14, "TypeOnKeyboard", "type chat\n", "type chut\n"},
    {15, "MarkCorrectAnswers", "tap-field 201\n", "tap-field 200\n"},
    {16, "WeightQuestions", "tap-field 200\n", nullptr, true},
    {17, "TypeOnKeyboard", "type éléphant\n", "type elephant\n"},
    {18, "FillEmptyPlaces", "type àa\n", "type aa\n"},
};

}  // namespace chapterone
