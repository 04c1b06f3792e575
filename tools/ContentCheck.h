#pragma once
// The content check: boots every screen that can be built headless at every device preset and
// lists what the content lacks for it, one line a gap:
//
//   <file>: <scene> / <element>: <what is missing>
//
// <file> is the scene file read (relative to the content root), the strings file, or the
// picture or font that did not load. <scene> / <element> is the node that needed it, or
// "<screen> / -" where no laid-out node claims a picture, font or text. The screens include
// every question of the course the preset reads ("question-N-Q", opened as the course flow
// opens it: Session::screens(); a question not built is "question-N-Q: cannot be shown: ...")
// and the course's results stand-in, and the field samples in the field test scene (idle,
// selected and judged; their unclaimed gaps named "<fields-sample> / -" once for the three),
// where an entry the scene could not build is "<file>: fieldtest / entry N: field cannot be
// built from <definition>", and the companions sample in the companions test scene (idle,
// zoomed, with its text and with a picture explanation open, turned to the girl; unclaimed
// gaps named "<companions> / -"), where a "sound" it names that the content lacks is
// "<file>: companions / sound: file content/<sound> (not found)". A screen whose state its
// taps did not reach is "companions: cannot be shown: <what did not happen>". A button of the
// running scene that lies under the web view the screen shows (the information pages) is
// "<scene file>: <scene> / <element>: button under the web view ([x, y, w, h] under [x, y, w,
// h])", window pixels from the top left. Lines are sorted and given once however many presets
// and screens meet them.
//
// Both course databases ("db-tablet.plist", "db-phone.plist" as the search paths find them) are
// checked too (CourseCheck.h), their files looked up at the search order of every checked preset
// that reads them (or of the first preset that does): "<file>: question N:Q / <key>: <what>".

#include <iosfwd>
#include <string>
#include <vector>

namespace tools {

struct CheckOptions {
  std::string contentRoot;
  std::vector<std::string> devices;  // preset names; empty: every preset
  std::vector<std::string> locales;  // device locales; empty: "en"
  // Adds every language whose strings file the content has to `locales`.
  bool allLanguages = false;
  bool verbose = false;  // the engine's log lines to standard error
  // Also boots every question judged right and wrong (question-N-Q-good, -bad).
  bool judged = true;
  // Only these screens (see screenIsSelected); empty: every screen. A name that answers to no
  // screen checked is an error. The course databases are checked whatever the filter.
  std::vector<std::string> screens;
};

struct CheckResult {
  std::vector<std::string> lines;  // sorted, each once
  int presets = 0, screens = 0, locales = 0;  // screens: the distinct names booted
  long nodes = 0;  // laid-out nodes checked, summed over every boot
  std::vector<std::string> scenes;  // the scenes of those nodes, sorted, each once
  int databases = 0, questions = 0;  // course databases read, and their questions
  std::string error;  // why the check could not run at all (then nothing else counts)
};

// Whether the screen `name` is one of `filter`: a name of it, or a name of it and "-" and more
// ("home" is also home-history, ...; "question-8-1" also question-8-1-good, not question-8-10).
// Every screen when `filter` is empty.
bool screenIsSelected(const std::string& name, const std::vector<std::string>& filter);

CheckResult runContentCheck(const CheckOptions& options);

// Prints the lines, or a one-line summary when there are none. Exit status: 0 when nothing is
// missing, 1 when something is, 2 when the check could not run.
int printCheckResult(const CheckResult& result, std::ostream& out, std::ostream& err);

}  // namespace tools
