/*
 * Turns the command line into a HostOptions and hands the service settings among them to the code
 * that uses them. parseHostOptions walks the arguments once, left to right, and stops at the first
 * one it cannot accept; its --device branch copies its numbers from the same preset table that
 * hostUsage prints. applyServiceOptions is a separate, later step that works on the filled
 * options, so parsing alone opens no file and changes no shared setting.
 */
#include "hosts/desktop/HostOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "engine/net/HttpClient.h"
#include "source/shell/ServiceSettings.h"

namespace host {

// The table is built on the first call and lives until the program ends, so the pointers
// findDevicePreset gives out stay valid. A row added here appears in the help text and is accepted
// by --device with no other change.
const std::vector<DevicePreset>& devicePresets() {
  static const std::vector<DevicePreset> presets = {
      {"tablet", 1024, 768, 160, "4:3 tablet"},
      {"tablet-wide", 1024, 600, 160, "wide 7-inch tablet"},
      {"tablet-hd", 1920, 1200, 320, "high-density 16:10 tablet"},
      {"phone", 960, 640, 240, "3:2 phone"},
      {"phone-hd", 1920, 1080, 440, "full-HD phone"},
      {"phone-small", 800, 480, 240, "small phone"},
  };
  return presets;
}

// Compares the text exactly, case included: "phone" is found, "Phone" gives null. The null is what
// the --device branch turns into its error.
const DevicePreset* findDevicePreset(const std::string& name) {
  for (const DevicePreset& p : devicePresets())
    if (name == p.name) return &p;
  return nullptr;
}

namespace {
// Accepts a whole number from 0 to 100000 and writes `out` only on success, so a refused value
// leaves the old one in place.
bool parseInt(const std::string& s, int& out) {
  // strtol reads no digits from an empty string yet leaves `end` at the terminating zero, so
  // without this test "" would pass as 0. That matters for "x768", whose width part is empty.
  if (s.empty()) return false;
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so a value left by an earlier
  // call would make a good number look bad.
  errno = 0;
  long v = std::strtol(s.c_str(), &end, 10);
  // `*end` is the first character not consumed: "12px" stops at 'p' and is refused. The upper
  // bound also keeps the value well inside an int for the cast below.
  if (errno || *end || v < 0 || v > 100000) return false;
  out = int(v);
  return true;
}
}  // namespace

// The size and dpi defaults quoted in this text are typed by hand and repeat the initial values in
// HostOptions, so both places have to change together.
std::string hostUsage() {
  std::string u =
      "usage: lumaret [options]\n"
      "  --size WxH        window size in pixels (default 1024x768)\n"
      "  --dpi N           screen density to report (default 160)\n"
      "  --device NAME     pose as a device (sets size and dpi):\n";
  for (const DevicePreset& p : devicePresets()) {
    char line[160];
    // The name is padded to 12 columns so that the sizes line up; "tablet-wide", with 11
    // characters, still fits. snprintf cuts whatever exceeds the buffer, and a cut line would lose
    // its newline.
    std::snprintf(line, sizeof line, "                      %-12s %dx%d at %d dpi, %s\n", p.name,
                  p.width, p.height, p.dpi, p.description);
    u += line;
  }
  u +=
      "  --data DIR        writable directory (default: the user's data folder)\n"
      "  --content DIR     resource root (default: the build's content folder)\n"
      "  --headless        no window; read commands from --script FILE or standard input\n"
      "  --script FILE     headless commands, one per line\n"
      "  --now EPOCH       starting wall clock in seconds since the epoch (headless)\n"
      "  --terms URL       the terms page the about text opens (default: the build's)\n"
      "  --services URL    every service under this https base (sign-up at URL/reg/, content at\n"
      "                    URL), e.g. lumaret-standin's address (default: the build's)\n"
      "  --ca-file FILE    trust the certificates of this CA bundle (default: the system's)\n"
      "  --service-pass-file FILE\n"
      "                    the pass the services want: FILE's first line (default: the build's)\n"
      "  --notification JSON\n"
      "                    start as if a notification with this payload opened the app\n"
      "  --open \"chapter N [P]\"\n"
      "                    once the home scene shows, open chapter N at question P (from 1)\n"
      "  --open \"question N:Q\"\n"
      "                    once the home scene shows, question Q (from 0) of chapter N (from 1)\n"
      "  --open \"fields FILE\"\n"
      "                    once the home scene shows, the field test scene of FILE (a JSON array\n"
      "                    of field definitions, or {\"puzzle\": [six definitions]})\n"
      "  --open \"companions FILE\"\n"
      "                    once the home scene shows, the companions test scene of FILE (a JSON\n"
      "                    object: \"picture\", \"explanation\", \"clue\", \"mascot\", \"sound\")\n"
      "  --open \"chapter-results N\"\n"
      "                    once the home scene shows, the results of chapter N (from 1)\n"
      "  --open fixed-results\n"
      "                    once the home scene shows, the fixed results page (no scene opens it)\n"
      "  --open \"list G [E]\"\n"
      "                    once the home scene shows, the list menu of group G of the course's\n"
      "                    index, or with E the sub-list of its entry E (both from 1)\n"
      "  --open \"levels [P]\"\n"
      "                    once the home scene shows, the levels page (of page P, from 1)\n"
      "  --open \"showcase widgets\" | --open \"showcase alert\"\n"
      "                    once the home scene shows, the progress bars, ring, wind, text field,\n"
      "                    shadowed label and blur no screen places; or a one-button alert\n"
      "  --open \"signup K V\"\n"
      "                    once the home scene shows, the sign-up form of kind K (1 to 5), value V\n"
      "  --open \"picker dept|level|optin|address\"\n"
      "                    once the home scene shows, one option picker of the form on its own\n"
      "  --command NAME    once the home scene shows, run the press command NAME (repeatable)\n"
      "  --update-content  once the home scene shows, ask the content service for a new package\n"
      "  --profile         print the device profile as JSON and exit\n"
      "  --help            this text\n"
      "headless commands: tap X Y | tap SCENE ELEMENT | down X Y | move X Y | up X Y |\n"
      "  advance SECONDS | now EPOCH | screenshot FILE.png | dump | background | foreground |\n"
      "  notify JSON | open chapter N [P] | open question N:Q | open fields FILE |\n"
      "  open companions FILE | open chapter-results N | open fixed-results | open list G [E] |\n"
      "  open levels [P] | open showcase widgets|alert |\n"
      "  open signup K V | open picker dept|level|optin|address | command NAME |\n"
      "  tap-field TAG | drag-field TAG TARGET [DX DY] | wait [SECONDS] |\n"
      "  type TEXT | key return|backspace | show-answer | update-content | paths | back | quit\n"
      "  (X Y in window pixels from the top-left corner; # starts a comment; notify hands the rest\n"
      "  of its line to the running application as a notification payload; advance at most 86400;\n"
      "  wait waits in real time, at most SECONDS (10, the most), until the HTTP client has nothing\n"
      "  queued, in flight or undelivered and no background work (a package check or unpack) is\n"
      "  left, one 1/60 s frame whenever answers are in, and fails if not; paths prints the\n"
      "  resource search paths as one JSON array;\n"
      "  tap-field and drag-field press the centre of an answer field's picture, drag-field moves\n"
      "  in steps and lets go at TARGET's centre moved by DX DY pixels; type puts the rest of its\n"
      "  line into the focused edit box, or else taps each character's key of the on-screen\n"
      "  keyboard; key return|backspace goes to the focused edit box; show-answer has the running\n"
      "  question show its right answer; back is the device's back key, as Escape in the window:\n"
      "  it pops the top scene when one remains below; dump's \"platform\" lists the web view shown\n"
      "  (its box and address), the addresses opened, vibrations, message boxes and social calls;\n"
      "  a touch begun inside the web view's box does not reach the scene)\n";
  return u;
}

// Later options overwrite earlier ones, and `o` may already be partly filled when false comes
// back. --help only sets a flag, so a bad argument after it still fails.
bool parseHostOptions(const std::vector<std::string>& args, HostOptions& o, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the argument after the current one and moves `i` onto it, so the loop does not read
    // the value as an option. Whatever stands there is taken, even if it begins with dashes; only
    // the end of the list is an error.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--profile") {
      o.profile = true;
    } else if (a == "--size") {
      if (!value(v)) return false;
      // Splits at the first 'x': "1024x768" gives "1024" and "768". In "10x20x30" the second part
      // is "20x30", which parseInt refuses.
      auto x = v.find('x');
      if (x == std::string::npos || !parseInt(v.substr(0, x), o.width) ||
          !parseInt(v.substr(x + 1), o.height)) {
        error = "--size wants WxH, got '" + v + "'";
        return false;
      }
    } else if (a == "--dpi") {
      if (!value(v)) return false;
      if (!parseInt(v, o.dpi)) {
        error = "--dpi wants a whole number, got '" + v + "'";
        return false;
      }
    } else if (a == "--device") {
      if (!value(v)) return false;
      const DevicePreset* found = findDevicePreset(v);
      if (!found) {
        error = "unknown device '" + v + "' (see --help)";
        return false;
      }
      // Size and dpi are plain assignments, so order decides: "--device phone --size 800x600" ends
      // at 800x600 with the phone's 240 dpi, while the reverse order ends at 960x640.
      o.device = v;
      o.width = found->width;
      o.height = found->height;
      o.dpi = found->dpi;
    } else if (a == "--data") {
      if (!value(o.dataDir)) return false;
    } else if (a == "--content") {
      if (!value(o.contentDir)) return false;
    } else if (a == "--script") {
      if (!value(o.scriptFile)) return false;
      // A script is only read without a window, so naming one implies --headless.
      o.headless = true;
    } else if (a == "--terms") {
      if (!value(o.termsAddress)) return false;
    } else if (a == "--services") {
      if (!value(v)) return false;
      std::string scheme = v.substr(0, 8);
      for (char& ch : scheme) ch = char(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch);
      if (scheme != "https://" || v.size() <= 8) {
        error = "--services wants an https:// address, got '" + v + "'";
        return false;
      }
      o.servicesBase = v;
    } else if (a == "--ca-file") {
      if (!value(o.caFile)) return false;
    } else if (a == "--service-pass-file") {
      if (!value(o.servicePassFile)) return false;
    } else if (a == "--notification") {
      if (!value(o.notification)) return false;
      // The flag, not the text, tells that a payload was given, so an empty one still counts.
      o.hasNotification = true;
    } else if (a == "--open") {
      if (!value(v)) return false;
      // The parser's reason comes back in `error` and gets the option's name in front. There is
      // room for one target, unlike --command, which collects a list.
      if (!parseOpenTarget(v, o.open, error)) {
        error = "--open: " + error;
        return false;
      }
      o.hasOpen = true;
    } else if (a == "--command") {
      if (!value(v)) return false;
      // The name is not checked here; runNamedCommand reports an unknown one when its turn comes.
      o.commands.push_back(v);
    } else if (a == "--update-content") {
      o.updateContent = true;
    } else if (a == "--now") {
      if (!value(v)) return false;
      char* end = nullptr;
      o.now = std::strtod(v.c_str(), &end);
      // strtod would take "" as 0, hence the empty test. It also accepts "inf" and "nan" and turns
      // "1e999" into infinity, which isfinite refuses. Fractions and negative values pass.
      if (v.empty() || *end || !std::isfinite(o.now)) {
        error = "--now wants seconds since the epoch, got '" + v + "'";
        return false;
      }
      // Lets "--now 0" be told apart from no --now at all.
      o.hasNow = true;
    } else {
      error = "unknown option '" + a + "' (see --help)";
      return false;
    }
  }
  return true;
}

// An empty option leaves the matching setting untouched. Each value is handed over as soon as it
// passes, so when the pass file fails, the base and the CA bundle have already been set.
bool applyServiceOptions(const HostOptions& o, std::string& error) {
  if (!o.servicesBase.empty()) ServiceSettings::setServicesBase(o.servicesBase);
  if (!o.caFile.empty()) {
    // The temporary stream only tests that the file opens and closes again at once; the contents
    // are not looked at here.
    if (!std::ifstream(o.caFile)) {
      error = "--ca-file: cannot read '" + o.caFile + "'";
      return false;
    }
    engine::HttpClient::shared().setCaFile(o.caFile);
  }
  if (!o.servicePassFile.empty()) {
    // read() turns a failed read (a folder) into a flag; a pass is far shorter than the buffer.
    std::ifstream in(o.servicePassFile, std::ios::binary);
    // One byte more than the longest file accepted: 4096 bytes leave the buffer short of full,
    // while 4097 or more fill it and are treated as unreadable. The limit counts the whole file,
    // not just its first line.
    char buffer[4097];
    in.read(buffer, sizeof buffer);
    std::string pass(buffer, in.bad() || in.gcount() == sizeof buffer ? 0 : std::size_t(in.gcount()));
    // Its first line, as the stand-in reads it; the line end is not part of the pass.
    pass = pass.substr(0, pass.find('\n'));
    // With CRLF line ends, "abc\r\n" is "abc\r" after the cut at the newline, and this leaves
    // "abc". The empty test comes first because back() on an empty string is undefined.
    if (!pass.empty() && pass.back() == '\r') pass.pop_back();
    // One test covers a missing file, a failed read, a file that is too long and a blank first
    // line, since each ends as an empty string. The message names the path only.
    if (pass.empty()) {
      error = "--service-pass-file: cannot read a pass from '" + o.servicePassFile + "'";
      return false;
    }
    ServiceSettings::setPass(pass);
  }
  return true;
}

}  // namespace host
