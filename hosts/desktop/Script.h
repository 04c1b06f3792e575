#pragma once
// The headless command language, one command per line. Stable: extend it, never rename.

#include <string>
#include <vector>

namespace host {

// What `open` (and `lumaret --open`) shows: a chapter at a question, both counted from 1 as
// typed ("open chapter 2 3"); the question is 1 when not given. Any integer passes, also past
// the chapter's end: the course decides what that shows. Or one question of the course, the
// chapter counted from 1 and the question index from 0, as the course check names it
// ("open question 1:4"); only a pair the course holds opens. Or the field test scene or the
// companions test scene of a file ("open fields sample.json", "open companions sample.json";
// one word, a path of the file system). Or the results of a chapter of the course, counted from
// 1 ("open chapter-results 2"), or the fixed results page that no scene opens ("open
// fixed-results"). Or the list menu of group G of the course's "index" ("open list 1"), or the
// sub-list of its top-list entry E ("open list 1 3"), both from 1; or the levels page, as the
// course leads there ("open levels") or of page P from 1 ("open levels 2"). Or a showcase of
// the widgets no screen places ("open showcase widgets", "open showcase alert"; Showcase.h). Or
// the sign-up form of kind K and value V ("open signup 2 1"), or one of its option pickers on
// its own ("open picker dept", level, optin, address; PickerHost.h).
struct OpenTarget {
  // "chapter", "question", "fields", "companions", "chapter-results", "fixed-results", "list",
  // "levels", "showcase", "signup", "picker"
  std::string what;
  int chapter = 1;   // list: the group G; levels: the page P
  int question = 1;  // chapter: from 1; question: the index, from 0; list: the entry E, 0 for none
  bool numbered = false;  // levels: P was given
  std::string file;       // fields, companions; showcase: "widgets" or "alert"; picker: its name
  int kind = 2, value = 1;  // signup
};
// Reads the words after "open"; false with the reason for anything else.
bool parseOpenTarget(const std::vector<std::string>& words, OpenTarget& out, std::string& error);
// The same from one text ("chapter 2 3"), split at spaces.
bool parseOpenTarget(const std::string& text, OpenTarget& out, std::string& error);

struct ScriptCommand {
  enum class Kind {
    Nothing,  // blank line or comment
    TapAt, TapElement, Down, Move, Up,
    Advance, Now, Screenshot, Dump, Background, Foreground, Quit,
    Notify,
    Wait,     // wait [SECONDS]: real time until the HTTP client and the background work have
              // nothing left to deliver
    Open,     // open chapter N [P], open question N:Q, open fields FILE, open companions FILE,
              // open chapter-results N, open fixed-results, open list G [E], open levels [P],
              // open showcase widgets|alert
    Command,  // command NAME: a press command run as a bound button runs it
    TapField,   // tap-field TAG: the centre of the field's picture (its child tag 1)
    DragField,  // drag-field TAG TARGET [DX DY]: from the field's picture to TARGET's
    Type,       // type TEXT: into the focused edit box, else each character's key of the
                // on-screen keyboard
    ShowAnswer, // show-answer: the running question shows its right answer
    Key,        // key return|backspace: to the focused edit box
    UpdateContent,  // update-content: Application::getAppDatabase()
    Paths,          // paths: the search paths, one JSON array on one line
    Back,           // back: the device's back key (pops the top scene when one remains below)
  };
  Kind kind = Kind::Nothing;
  float x = 0, y = 0;          // window pixels, top-left origin
  std::string scene, element;  // TapElement
  double value = 0;            // Advance seconds, Now epoch, Wait seconds
  std::string file;            // Screenshot
  std::string payload;         // Notify: the rest of the line, as written
  OpenTarget open;             // Open
  std::string name;            // Command
  int tag = 0, target = 0;     // TapField, DragField
  float dx = 0, dy = 0;        // DragField: window pixels added to TARGET's centre
  std::string text;            // Type: the rest of the line, inner spaces kept
  std::string key;             // Key: "return" or "backspace"
};

// The longest `advance`: one day of frames. `now` moves the wall clock by any amount.
constexpr double kMaxAdvanceSeconds = 86400;
// The longest `wait`, and the wait without a number: real seconds, so a script never hangs.
constexpr double kMaxWaitSeconds = 10;

// Parses one line; on a bad line returns false with the reason in `error`.
bool parseScriptLine(const std::string& line, ScriptCommand& out, std::string& error);

}  // namespace host
