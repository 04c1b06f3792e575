#pragma once
// The headless command language, one command per line. Stable: extend it, never rename.

#include <string>

namespace host {

struct ScriptCommand {
  enum class Kind {
    Nothing,  // blank line or comment
    TapAt, TapElement, Down, Move, Up,
    Advance, Now, Screenshot, Dump, Background, Foreground, Quit,
    Notify,
  };
  Kind kind = Kind::Nothing;
  float x = 0, y = 0;          // window pixels, top-left origin
  std::string scene, element;  // TapElement
  double value = 0;            // Advance seconds, Now epoch
  std::string file;            // Screenshot
  std::string payload;         // Notify: the rest of the line, as written
};

// The longest `advance`: one day of frames. `now` moves the wall clock by any amount.
constexpr double kMaxAdvanceSeconds = 86400;

// Parses one line; on a bad line returns false with the reason in `error`.
bool parseScriptLine(const std::string& line, ScriptCommand& out, std::string& error);

}  // namespace host
