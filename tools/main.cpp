// lumaret-tools: the content check, the layout preview, the history export, the course
// progress and the picture blur.

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "engine/render/ImageLoader.h"
#include "hosts/desktop/HostOptions.h"
#include "source/widgets/AWTextureFilter.h"
#include "tools/ContentCheck.h"
#include "tools/CourseProgress.h"
#include "tools/HistoryExport.h"
#include "tools/LayoutPreview.h"

namespace {

// Returns the help as a string, leaving the stream and the exit status to main: standard output
// with status 0 when help was asked for, standard error with status 2 when the command is missing
// or unknown. The option defaults and ranges in it are plain text, so a change to a default such
// as kBlurDefaultRadius has to be repeated here.
std::string usage() {
  std::string u =
      "usage: lumaret-tools COMMAND [options]\n"
      "\n"
      "  check [--content DIR] [--device NAME]... [--locale LOCALE]... [--screen NAME]...\n"
      "        [--all-languages] [--verbose]\n"
      "      Boots the splash, the home screen (idle, history, about text, reset question), the\n"
      "      reset dialog over it (reset-dialog-opening, reset-dialog), the content updater's\n"
      "      bar half way through a download (home-update), every\n"
      "      question of the course the preset reads (question-N-Q: chapter N from 1, question Q\n"
      "      from 0, opened over the home screen as the course opens it; question-N-Q-good and\n"
      "      question-N-Q-bad: judged right and wrong, 0.4 s into the feedback), the results\n"
      "      (chapter-results-1, chapter-results-177, results, fixed-results), the field\n"
      "      samples (fields-sample.json, fields-puzzle.json in the field\n"
      "      test scene, idle, selected and judged) and the companions sample\n"
      "      (companions-sample.json in the companions test scene: idle, the picture zoomed, the\n"
      "      panel open with its text and with a picture explanation, the girl shown), the\n"
      "      desktop host's showcases (showcase-widgets, showcase-alert), the sign-up form of\n"
      "      each kind (signup-1 to signup-5, signup-1-address with its address picker open) and\n"
      "      its pickers alone (picker-dept, picker-level, picker-optin, picker-address), the\n"
      "      share page (share), then\n"
      "      the course's menus, at every device preset and prints what the content lacks, one\n"
      "      line each:\n"
      "        file: scene / element: what is missing\n"
      "      Both course databases are checked too (shape, question kinds, JSON texts, each\n"
      "      kind's shape of \"questions\" and \"answer\", spaces in \"answer\", the files\n"
      "      questions name):\n"
      "        universal/db-tablet.plist: question N:Q / key: what is wrong\n"
      "      Status 1 when anything is missing, 0 (with a one-line summary) when nothing is.\n"
      "      --screen NAME boots only the screen NAME and those named on from it by \"-\"\n"
      "      (home: also home-history, ...; question-8-1: also question-8-1-good and -bad);\n"
      "      repeatable; a NAME that is no screen is an error (status 2). The course databases\n"
      "      are checked whatever the screens.\n"
      "\n"
      "  preview OUTDIR [--scene NAME] [--screen NAME]... [--boxes] [--content DIR] [--device NAME]...\n"
      "          [--locale LOCALE]\n"
      "      Draws every screen the check boots (or the scene NAME of the scene file, its\n"
      "      elements laid out alone) at every preset into OUTDIR/<screen>-<preset>.png, and\n"
      "      OUTDIR/contact-sheet.png of them all (12 rows a sheet, then contact-sheet-2.png,\n"
      "      ...). --screen NAME draws only those screens, as check takes them. --boxes outlines\n"
      "      each laid-out node and writes its scene / element.\n"
      "\n"
      "  export DIR|FILE [--json] [--output FILE] [--chart FILE.png [--hours N] [--size WxH]]\n"
      "      Writes the contraction history (DIR/dbc.plist, or FILE) as CSV, or JSON with\n"
      "      --json, to standard output or FILE (replaced atomically). Times are local (TZ).\n"
      "      --chart draws it instead as a picture: a bar a contraction (its duration, s) at\n"
      "      its start, the interval between starts as a line (min), hour ticks; the last N\n"
      "      hours (default: all, at most the last 24), WxH pixels (default 1600x900).\n"
      "      Status 1, and the history left as it is, when it cannot be read.\n"
      "\n"
      "  progress DIR [--device NAME] [--json] [--content DIR]\n"
      "      The course progress kept in the application's directory DIR (its UserDefault.plist,\n"
      "      over its downloaded db-<device>.plist or else the content's): per chapter the\n"
      "      questions, answered, score, grade, time and whether it is done, then per group and\n"
      "      per section; a table, or one JSON object with --json. --device picks the tablet or\n"
      "      phone course (default tablet). DIR is never written. Status 1, and the settings left\n"
      "      as they are, when they cannot be read.\n"
      "\n"
      "  blur IN.png OUT.png [--radius R] [--area X,Y,W,H] [--a8]\n"
      "      Blurs a picture with the widget set's texture blur, radius R from 1 to 248 (default\n"
      "      4), over the whole picture or the area X,Y,W,H (whole pixels from its top-left\n"
      "      corner; a W or H of 0 reaches to the picture's edge), and writes it as a PNG. --a8\n"
      "      blurs only the alpha channel, as a one-byte picture whose edges fade, and keeps the\n"
      "      colours. Status 1 when IN cannot be read or OUT written.\n"
      "\n"
      "  --content DIR   resource root (default: the build's content folder)\n"
      "  --device NAME   only this preset (repeatable):";
  // The text above ends without a line break, so the preset names follow "(repeatable):" on the
  // same line, each after one space. Reading them from devicePresets() keeps the list in step with
  // the presets; the next piece starts with the line break that closes it.
  for (const host::DevicePreset& p : host::devicePresets()) u += std::string(" ") + p.name;
  u +=
      "\n"
      "  --locale L      the device's locale (repeatable for check; default en)\n";
  return u;
}

// One set of options shared by all the commands: parse fills it without knowing the command, and
// each command then takes the fields it uses.
struct Args {
  std::vector<std::string> positional;
  // LUMARET_CONTENT_DIR has to be defined by the build as a string; --content replaces it.
  std::string content = LUMARET_CONTENT_DIR;
  // The repeatable options, kept in the order given. A command that takes a single device or
  // locale checks the count itself.
  std::vector<std::string> devices, locales, screens;
  // Kept as the raw text, with empty meaning not given. The numbers among them are checked by the
  // command that uses them, so a malformed --hours is reported by export rather than by parse.
  std::string scene, output, chart, hours, size;
  std::string radius, area;
  bool boxes = false, json = false, verbose = false, allLanguages = false, help = false, a8 = false;
};

// Sorts the words after the command into options and positionals, which may be mixed in any order.
// Returns false with the reason in `error` at the first bad word, leaving `a` partly filled, so
// the caller must not use it then. A single-valued option given twice keeps its last value.
bool parse(const std::vector<std::string>& argv, Args& a, std::string& error) {
  for (std::size_t i = 0; i < argv.size(); ++i) {
    const std::string& s = argv[i];
    // Takes the word after the option as its value. It holds `i` by reference, so moving it on
    // also makes the loop skip that word. For "--radius 8" at index 2, `out` becomes "8" and the
    // loop goes on at index 4.
    auto value = [&](std::string& out) {
      if (i + 1 >= argv.size()) {
        error = s + " needs a value";
        return false;
      }
      // The next word is taken whatever it starts with, which lets "--area -5,0,20,20" through
      // although the value begins with a dash.
      out = argv[++i];
      return true;
    };
    std::string v;
    if (s == "--help" || s == "-h") {
      a.help = true;
    } else if (s == "--content") {
      if (!value(a.content)) return false;
    } else if (s == "--device") {
      if (!value(v)) return false;
      a.devices.push_back(v);
    } else if (s == "--locale") {
      if (!value(v)) return false;
      a.locales.push_back(v);
    } else if (s == "--screen") {
      if (!value(v)) return false;
      a.screens.push_back(v);
    } else if (s == "--scene") {
      if (!value(a.scene)) return false;
    } else if (s == "--output" || s == "-o") {
      if (!value(a.output)) return false;
    } else if (s == "--chart") {
      if (!value(a.chart)) return false;
    } else if (s == "--hours") {
      if (!value(a.hours)) return false;
    } else if (s == "--size") {
      if (!value(a.size)) return false;
    } else if (s == "--radius") {
      if (!value(a.radius)) return false;
    } else if (s == "--area") {
      if (!value(a.area)) return false;
    } else if (s == "--a8") {
      a.a8 = true;
    } else if (s == "--boxes") {
      a.boxes = true;
    } else if (s == "--json") {
      a.json = true;
    } else if (s == "--verbose") {
      a.verbose = true;
    } else if (s == "--all-languages") {
      a.allLanguages = true;
    } else if (s.size() > 1 && s[0] == '-') {
      // Reached only by words that matched none of the options above. A lone "-" is too short for
      // this branch and counts as a positional.
      error = "unknown option '" + s + "'";
      return false;
    } else {
      a.positional.push_back(s);
    }
  }
  return true;
}

constexpr int kBlurDefaultRadius = 4;

// A whole number, all of `text`.
bool wholeNumber(const std::string& text, long& out) {
  // strtol stops at the first character it cannot use, so "12px" leaves `end` on "p" and fails,
  // and a text without digits leaves `end` at its start. A number too large for a long comes back
  // as the largest or smallest long and still counts as whole, so callers have to check the range
  // themselves.
  char* end = nullptr;
  out = std::strtol(text.c_str(), &end, 10);
  return !text.empty() && end != text.c_str() && *end == '\0';
}

// lumaret-tools blur IN OUT [--radius R] [--area X,Y,W,H] [--a8]
int runBlur(const Args& a) {
  // The command line is checked in full before any file is opened. Status 2 stands for a wrong
  // command line, 1 for a picture that cannot be read, decoded or written.
  const std::string me = "lumaret-tools blur: ";
  if (a.positional.size() != 2) {
    std::cerr << me << "give the input and the output picture\n";
    return 2;
  }
  long radius = kBlurDefaultRadius;
  // The default stays when no radius was given, since the empty test comes first. wholeNumber has
  // to run before the two limits are compared, because it is what stores the value.
  if (!a.radius.empty() && (!wholeNumber(a.radius, radius) || radius < AWTextureFilter::kMinRadius ||
                            radius > AWTextureFilter::kMaxRadius)) {
    std::cerr << me << "--radius wants a whole number from " << AWTextureFilter::kMinRadius << " to "
              << AWTextureFilter::kMaxRadius << ", got '" << a.radius << "'\n";
    return 2;
  }
  // Zero: the whole picture.
  engine::Rect area;
  if (!a.area.empty()) {
    long v[4] = {};
    std::size_t at = 0;
    bool ok = true;
    // Cuts the text at its commas, the fourth part running to the end. "10,20,0,50" gives 10, 20,
    // 0 and 50. With "1,2,3" the third search finds no comma and fails; with "1,2,3,4,5" the
    // fourth part is "4,5", which is not a whole number.
    for (int i = 0; i < 4 && ok; ++i) {
      const std::size_t comma = i < 3 ? a.area.find(',', at) : a.area.size();
      // The test for a missing comma must stay first, as the part's length is worked out from
      // `comma`. The limits of 2 to the power 24 keep each value exact when it is turned into a
      // float below.
      ok = comma != std::string::npos && wholeNumber(a.area.substr(at, comma - at), v[i]) && v[i] > -(1L << 24) &&
           v[i] < (1L << 24);
      at = comma + 1;
    }
    // X and Y may be negative, W and H may not. A zero is let through because it means reaching to
    // the picture's edge.
    if (!ok || v[2] < 0 || v[3] < 0) {
      std::cerr << me << "--area wants X,Y,W,H in whole pixels (W and H not negative), got '" << a.area << "'\n";
      return 2;
    }
    area = engine::Rect(float(v[0]), float(v[1]), float(v[2]), float(v[3]));
  }
  const std::string& input = a.positional[0];
  const std::string& output = a.positional[1];
  std::vector<uint8_t> bytes;
  engine::DecodedImage image;
  if (!engine::ImageLoader::readFile(input, bytes)) {
    std::cerr << me << "cannot read '" << input << "'\n";
    return 1;
  }
  if (!engine::ImageLoader::decode(bytes.data(), bytes.size(), image)) {
    std::cerr << me << "'" << input << "' is not a PNG or JPEG picture\n";
    return 1;
  }
  // Decoded rows run from the top, as the area counts them.
  const engine::Size size(float(image.width), float(image.height));
  if (a.a8) {
    // Pixels are four bytes with alpha last, so the alpha of pixel i is byte i * 4 + 3: for pixel
    // 2, byte 11. The copy holds one byte a pixel, the layout passed on as A8.
    std::vector<uint8_t> alpha(image.rgba.size() / 4);
    for (std::size_t i = 0; i < alpha.size(); ++i) alpha[i] = image.rgba[i * 4 + 3];
    // Source and destination are the same buffer here and in the RGBA call below, so both rely on
    // blurInput working in place.
    AWTextureFilter::blurInput(alpha.data(), alpha.data(), PixelFormat::A8, image.width, image.height, size,
                               int(radius), area);
    // Only the alpha bytes are written back, which leaves red, green and blue as they were
    // decoded.
    for (std::size_t i = 0; i < alpha.size(); ++i) image.rgba[i * 4 + 3] = alpha[i];
  } else {
    AWTextureFilter::blurInput(image.rgba.data(), image.rgba.data(), PixelFormat::RGBA8888, image.width,
                               image.height, size, int(radius), area);
  }
  if (!engine::ImageLoader::savePng(image.width, image.height, image.rgba.data(), output)) {
    std::cerr << me << "cannot write '" << output << "'\n";
    return 1;
  }
  return 0;
}

}  // namespace

// Takes the command from the first word, parses the rest once for all commands, then runs the one
// branch that matches and returns its status. The options are parsed before the command is looked
// up, so a bad option is reported even when the command is unknown too.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << usage();
    return 2;
  }
  const std::string command = argv[1];
  // Help in place of a command is answered here, before parse, which sees only the words after it.
  if (command == "--help" || command == "-h" || command == "help") {
    std::cout << usage();
    return 0;
  }
  Args a;
  std::string error;
  // With no words after the command both pointers are equal and the list is empty, which parse
  // accepts.
  if (!parse(std::vector<std::string>(argv + 2, argv + argc), a, error)) {
    std::cerr << "lumaret-tools " << command << ": " << error << " (see lumaret-tools --help)\n";
    return 2;
  }
  // Covers --help after a command. It comes before the commands check their own arguments, so
  // "preview --help" works without an output folder.
  if (a.help) {
    std::cout << usage();
    return 0;
  }
  if (command == "check") {
    if (!a.positional.empty()) {
      std::cerr << "lumaret-tools check: unexpected '" << a.positional.front() << "'\n";
      return 2;
    }
    // Filled by position, so the values must stay in the order CheckOptions expects.
    tools::CheckOptions o{a.content, a.devices, a.locales, a.allLanguages, a.verbose, true, a.screens};
    return tools::printCheckResult(tools::runContentCheck(o), std::cout, std::cerr);
  }
  if (command == "preview") {
    if (a.positional.size() != 1) {
      std::cerr << "lumaret-tools preview: give one output folder\n";
      return 2;
    }
    if (a.locales.size() > 1) {
      std::cerr << "lumaret-tools preview: give one locale\n";
      return 2;
    }
    tools::PreviewOptions o;
    o.contentRoot = a.content;
    o.outputDir = a.positional.front();
    o.sceneName = a.scene;
    o.devices = a.devices;
    o.screens = a.screens;
    // Without --locale the default set by PreviewOptions stays.
    if (!a.locales.empty()) o.locale = a.locales.front();
    o.boxes = a.boxes;
    o.verbose = a.verbose;
    // Messages go to standard error, so standard output carries just the returned paths, one a
    // line, and can be piped. An empty list gives status 1.
    const std::vector<std::string> files = tools::runPreview(o, std::cerr);
    for (const std::string& f : files) std::cout << f << '\n';
    return files.empty() ? 1 : 0;
  }
  if (command == "export") {
    if (a.positional.size() != 1) {
      std::cerr << "lumaret-tools export: give one directory or store file\n";
      return 2;
    }
    tools::ExportOptions o;
    o.input = a.positional.front();
    o.output = a.output;
    o.json = a.json;
    o.chart = a.chart;
    o.contentRoot = a.content;
    // Refused rather than ignored, since neither option has an effect without a chart.
    if (a.chart.empty() && (!a.hours.empty() || !a.size.empty())) {
      std::cerr << "lumaret-tools export: --hours and --size go with --chart\n";
      return 2;
    }
    if (!a.hours.empty()) {
      char* end = nullptr;
      const double h = std::strtod(a.hours.c_str(), &end);
      // Written as !(h > 0) because strtod also reads "nan", for which every comparison is false;
      // h <= 0 would let it pass. "inf" is stopped by the upper limit.
      if (end == a.hours.c_str() || *end != '\0' || !(h > 0) || h > tools::kChartMaxHours) {
        std::cerr << "lumaret-tools export: --hours wants a number of hours above 0 and at most "
                  << tools::kChartMaxHours << ", got '" << a.hours << "'\n";
        return 2;
      }
      o.chartOptions.hours = h;
    }
    // parseChartSize gets the chart's width and height to fill in directly, and `error`, still
    // unused after a successful parse, for its reason.
    if (!a.size.empty() &&
        !tools::parseChartSize(a.size, o.chartOptions.width, o.chartOptions.height, error)) {
      std::cerr << "lumaret-tools export: " << error << '\n';
      return 2;
    }
    return tools::runExport(o, std::cout, std::cerr);
  }
  if (command == "progress") {
    if (a.positional.size() != 1) {
      std::cerr << "lumaret-tools progress: give one directory\n";
      return 2;
    }
    if (a.devices.size() > 1) {
      std::cerr << "lumaret-tools progress: give one device\n";
      return 2;
    }
    tools::ProgressOptions o;
    o.dir = a.positional.front();
    // As with the locale in preview, ProgressOptions keeps its own default when no device is
    // named.
    if (!a.devices.empty()) o.device = a.devices.front();
    o.json = a.json;
    o.contentRoot = a.content;
    o.verbose = a.verbose;
    return tools::runProgress(o, std::cout, std::cerr);
  }
  if (command == "blur") return runBlur(a);
  // The message and the usage both go to standard error, so a script reading standard output gets
  // nothing from a mistyped command.
  std::cerr << "lumaret-tools: unknown command '" << command << "'\n" << usage();
  return 2;
}
