/*
 * Turns the text of `open` targets and of headless script lines into OpenTarget and ScriptCommand
 * values, without running any of them. parseScriptLine splits a line into words, picks the command
 * by the first one and hands the words after `open` to parseOpenTarget, which also has an overload
 * for a single text. Both start by resetting their output, so values the text leaves out keep the
 * defaults of Script.h. A false return comes with a reason in `error`, and the output may then be
 * partly filled.
 */
#include "hosts/desktop/Script.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace host {
namespace {
// The whole text has to be a finite number: "1.5x" stops before the end, while "nan", "inf" and an
// overflowing "1e999" fail isfinite. Empty text is refused first, because strtod would stop at
// once on the terminator and pass it as 0. `out` is written even when the result is false.
bool number(const std::string& s, double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return *end == '\0' && std::isfinite(out);
}

// A whole decimal integer that an int holds.
bool integer(const std::string& s, int& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it, so an ERANGE left by an earlier call
  // would make a good number fail. `out` is written only on success.
  errno = 0;
  const long long v = std::strtoll(s.c_str(), &end, 10);
  if (*end != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
  out = int(v);
  return true;
}

// The words after the first, as given.
std::string rest(const std::vector<std::string>& words) {
  std::string given;
  for (std::size_t i = 1; i < words.size(); ++i) given += (i > 1 ? " " : "") + words[i];
  return given;
}
}  // namespace

// Each first word has its own branch that returns, and what falls through to the end is `chapter`.
// The word count is tested before any word is read, so the || chains must keep their order.
bool parseOpenTarget(const std::vector<std::string>& words, OpenTarget& out, std::string& error) {
  out = OpenTarget();
  if (!words.empty() && (words[0] == "fields" || words[0] == "companions")) {
    if (words.size() != 2) {
      error = "open " + words[0] + " wants FILE, one word";
      return false;
    }
    out.what = words[0];
    out.file = words[1];
    return true;
  }
  if (!words.empty() && words[0] == "list") {
    if (words.size() < 2 || words.size() > 3 || !integer(words[1], out.chapter) ||
        (words.size() == 3 && !integer(words[2], out.question))) {
      error = "open list wants G [E] (the group from 1, the entry of its sub-list from 1), whole numbers, got '" +
              rest(words) + "'";
      return false;
    }
    // The default question is 1, which here would mean the first entry. "list 1" therefore gives
    // group 1 with 0 for no entry, and "list 1 3" gives entry 3.
    if (words.size() == 2) out.question = 0;
    out.what = words[0];
    return true;
  }
  if (!words.empty() && words[0] == "levels") {
    if (words.size() > 2 || (words.size() == 2 && !integer(words[1], out.chapter))) {
      error = "open levels wants [P] (the page from 1), one whole number, got '" + rest(words) + "'";
      return false;
    }
    // The chapter stays 1 when no page is given, so only this flag tells "levels" from "levels 1".
    out.numbered = words.size() == 2;
    out.what = words[0];
    return true;
  }
  if (!words.empty() && words[0] == "signup") {
    if (words.size() != 3 || !integer(words[1], out.kind) || !integer(words[2], out.value)) {
      error = "open signup wants K V (the form's kind and value), two whole numbers, got '" + rest(words) + "'";
      return false;
    }
    out.what = words[0];
    return true;
  }
  if (!words.empty() && words[0] == "picker") {
    // These names repeat pickerNames() in PickerHost.cpp; a new picker has to be added in both
    // places, and in the error texts.
    if (words.size() != 2 ||
        (words[1] != "dept" && words[1] != "level" && words[1] != "optin" && words[1] != "address")) {
      error = "open picker wants 'dept', 'level', 'optin' or 'address', got '" + rest(words) + "'";
      return false;
    }
    out.what = words[0];
    out.file = words[1];
    return true;
  }
  if (!words.empty() && words[0] == "showcase") {
    // The same names stand in showcaseNames() and showcaseScene() of Showcase.cpp, and a new
    // showcase needs all of them.
    if (words.size() != 2 || (words[1] != "widgets" && words[1] != "alert")) {
      error = "open showcase wants 'widgets' or 'alert', got '" + rest(words) + "'";
      return false;
    }
    out.what = words[0];
    out.file = words[1];
    return true;
  }
  if (!words.empty() && words[0] == "chapter-results") {
    if (words.size() != 2 || !integer(words[1], out.chapter)) {
      error = "open chapter-results wants N (the chapter from 1), one whole number, got '" + rest(words) + "'";
      return false;
    }
    out.what = words[0];
    return true;
  }
  if (!words.empty() && words[0] == "fixed-results") {
    if (words.size() != 1) {
      error = "open fixed-results wants no more words";
      return false;
    }
    out.what = words[0];
    return true;
  }
  if (!words.empty() && words[0] == "question") {
    // N:Q as one word: the chapter number from 1, the index in it from 0.
    const std::size_t colon = words.size() == 2 ? words[1].find(':') : std::string::npos;
    // The split is at the first colon: "1:4" gives chapter 1 and question 4. "1:" leaves an empty
    // text and "1:2:3" leaves "2:3", which integer() refuses. The npos test comes first, so substr
    // runs only with a real position.
    if (colon == std::string::npos || !integer(words[1].substr(0, colon), out.chapter) ||
        !integer(words[1].substr(colon + 1), out.question)) {
      error = "open question wants N:Q (the chapter from 1, the question from 0), got '" + rest(words) + "'";
      return false;
    }
    out.what = words[0];
    return true;
  }
  // Every unknown first word ends here as well as an empty list, so a new target needs its branch
  // above this line and a mention in both messages.
  if (words.empty() || words[0] != "chapter") {
    const std::string others = "'fields FILE' or 'companions FILE'";
    error = words.empty() ? "open wants 'chapter N [P]' or " + others +
                                " or 'question N:Q' or 'chapter-results N' or 'fixed-results' or 'list G [E]' or "
                                "'levels [P]' or 'showcase widgets|alert' or 'signup K V' or 'picker NAME'"
                          : "open wants 'chapter N [P]', got '" + words[0] + "' (or " + others +
                                "); 'question N:Q' opens one question, 'chapter-results N' and "
                                "'fixed-results' the results pages, 'list G [E]' and 'levels [P]' the menus, "
                                "'showcase widgets|alert' the widget showcases, 'signup K V' the sign-up form, "
                                "'picker dept|level|optin|address' its pickers";
    return false;
  }
  out.what = words[0];
  // "chapter 2" leaves the question at its default of 1; "chapter 2 3" sets it to 3.
  if (words.size() < 2 || words.size() > 3 || !integer(words[1], out.chapter) ||
      (words.size() == 3 && !integer(words[2], out.question))) {
    error = "open chapter wants N [P], two whole numbers, got '" + rest(words) + "'";
    return false;
  }
  return true;
}

bool parseOpenTarget(const std::string& text, OpenTarget& out, std::string& error) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return parseOpenTarget(words, out, error);
}

bool parseScriptLine(const std::string& line, ScriptCommand& out, std::string& error) {
  out = ScriptCommand();
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  // Extraction with >> gives no empty word, so the first character exists. The kind stays Nothing
  // and the line counts as good. A '#' further along starts no comment: "back # x" fails for
  // having arguments.
  if (words.empty() || words[0][0] == '#') return true;

  using K = ScriptCommand::Kind;
  const std::string& cmd = words[0];
  const std::size_t args = words.size() - 1;
  // Demands exactly n arguments; `form` ends the message, as in "move wants X Y". It runs before
  // the words are indexed.
  auto want = [&](std::size_t n, const char* form) {
    if (args == n) return true;
    error = cmd + " wants " + form;
    return false;
  };
  // Shared by the commands that take a window position. The kind is set only after both numbers
  // have been read.
  auto point = [&](K kind) {
    double x, y;
    if (!want(2, "X Y")) return false;
    if (!number(words[1], x) || !number(words[2], y)) {
      error = cmd + " wants two numbers, got '" + words[1] + " " + words[2] + "'";
      return false;
    }
    out.kind = kind;
    out.x = float(x);
    out.y = float(y);
    return true;
  };

  if (cmd == "tap") {
    double x, y;
    if (!want(2, "X Y or SCENE ELEMENT")) return false;
    // Two numbers mean a position, and anything else names an element: "tap 120 80" is TapAt,
    // while "tap 120 play" looks for element "play" in scene "120". A scene and element that both
    // read as numbers cannot be reached this way.
    if (number(words[1], x) && number(words[2], y)) return point(K::TapAt);
    out.kind = K::TapElement;
    out.scene = words[1];
    out.element = words[2];
    return true;
  }
  if (cmd == "down") return point(K::Down);
  if (cmd == "move") return point(K::Move);
  if (cmd == "up") return point(K::Up);
  if (cmd == "advance" || cmd == "now") {
    if (!want(1, cmd == "advance" ? "SECONDS" : "EPOCH")) return false;
    double v;
    // The number is tested first, as `v` has no value of its own until number() has written it.
    // Zero passes.
    if (!number(words[1], v) || v < 0) {
      error = cmd + " wants a number of seconds >= 0, got '" + words[1] + "'";
      return false;
    }
    // Frames are run one by one; a longer advance would run for hours.
    if (cmd == "advance" && v > kMaxAdvanceSeconds) {
      error = "advance wants at most 86400 seconds (one day), got '" + words[1] + "'";
      return false;
    }
    out.kind = cmd == "advance" ? K::Advance : K::Now;
    out.value = v;
    return true;
  }
  // The rest of the line after the command word, spaces inside it kept; only the ends are trimmed.
  auto restOfLine = [&] {
    // The command is the first word, so its first occurrence in the line is the word itself, and
    // the search for the text starts right behind it. "type  a  b " gives "a  b". The split words
    // could not give this, as they have lost the double space.
    const std::size_t start = line.find_first_not_of(" \t", line.find(cmd) + cmd.size());
    const std::size_t end = line.find_last_not_of(" \t\r\n");
    return start == std::string::npos ? std::string() : line.substr(start, end + 1 - start);
  };
  if (cmd == "notify") {
    if (args == 0) {
      error = "notify wants JSON";
      return false;
    }
    out.kind = K::Notify;
    out.payload = restOfLine();
    return true;
  }
  if (cmd == "open") {
    // Only the words after `open` are passed on, and the reason for a failure comes from
    // parseOpenTarget unchanged.
    if (!parseOpenTarget(std::vector<std::string>(words.begin() + 1, words.end()), out.open, error)) return false;
    out.kind = K::Open;
    return true;
  }
  if (cmd == "wait") {
    // Without a number `v` keeps this limit, so a plain "wait" is the longest one; "wait 0" is
    // accepted too.
    double v = kMaxWaitSeconds;
    if (args > 1 || (args == 1 && (!number(words[1], v) || v < 0 || v > kMaxWaitSeconds))) {
      error = "wait wants [SECONDS], a number from 0 to 10, got '" + rest(words) + "'";
      return false;
    }
    out.kind = K::Wait;
    out.value = v;
    return true;
  }
  if (cmd == "command") {
    if (!want(1, "NAME")) return false;
    out.kind = K::Command;
    out.name = words[1];
    return true;
  }
  if (cmd == "tap-field" || cmd == "drag-field") {
    const bool drag = cmd == "drag-field";
    // Dragging takes two or four arguments. Three are refused, because DX without DY would leave
    // the offset half given.
    if (drag ? args != 2 && args != 4 : args != 1) {
      error = cmd + (drag ? " wants TAG TARGET [DX DY]" : " wants TAG");
      return false;
    }
    double dx = 0, dy = 0;
    if (!integer(words[1], out.tag) || (drag && !integer(words[2], out.target))) {
      error = cmd + " wants whole numbers for the tags, got '" + words[1] + (drag ? " " + words[2] : "") + "'";
      return false;
    }
    // Only reached with four arguments for a drag; with two, the offsets stay 0 and the drop is
    // aimed at the target's centre. "drag-field 3 7 10 -5" adds 10 and -5 pixels to it.
    if (args == 4 && (!number(words[3], dx) || !number(words[4], dy))) {
      error = cmd + " wants two numbers for DX DY, got '" + words[3] + " " + words[4] + "'";
      return false;
    }
    out.kind = drag ? K::DragField : K::TapField;
    out.dx = float(dx);
    out.dy = float(dy);
    return true;
  }
  if (cmd == "type") {
    if (args == 0) {
      error = "type wants TEXT, one word or more (the rest of the line)";
      return false;
    }
    out.kind = K::Type;
    out.text = restOfLine();
    return true;
  }
  if (cmd == "key") {
    if (!want(1, "'return' or 'backspace'")) return false;
    if (words[1] != "return" && words[1] != "backspace") {
      error = "key wants 'return' or 'backspace', got '" + words[1] + "'";
      return false;
    }
    out.kind = K::Key;
    out.key = words[1];
    return true;
  }
  if (cmd == "screenshot") {
    if (!want(1, "FILE.png")) return false;
    out.kind = K::Screenshot;
    out.file = words[1];
    return true;
  }
  struct Plain {
    const char* name;
    K kind;
  };
  // Commands that take no arguments need only a row here besides their Kind. An extra word, as in
  // "quit now", is an error and is not ignored.
  static const Plain plain[] = {{"dump", K::Dump},
                                {"show-answer", K::ShowAnswer},
                                {"update-content", K::UpdateContent},
                                {"paths", K::Paths},
                                {"back", K::Back},
                                {"background", K::Background},
                                {"foreground", K::Foreground},
                                {"quit", K::Quit}};
  for (const Plain& p : plain) {
    if (cmd == p.name) {
      if (!want(0, "no arguments")) return false;
      out.kind = p.kind;
      return true;
    }
  }
  error = "unknown command '" + cmd + "'";
  return false;
}

}  // namespace host
