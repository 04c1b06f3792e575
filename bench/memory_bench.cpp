// Peak memory of the desktop host: the built `lumaret` runs headless (tablet) on a script of
// 100 contractions (start tap, 60 s, end tap, 240 s) and 10 openings of the history, and its
// VmHWM is read from /proc/<pid>/status at its exit (the process is traced with
// PTRACE_O_TRACEEXIT, so it stops with its memory still mapped; where tracing is not allowed
// the value is polled while it runs). Baselines from the same run of the bench:
//   - the same lumaret run with the same advances and no taps (what the taps add: the log,
//     its store, the history window made and dropped ten times);
//   - a bare SDL + SDL_ttf + SDL_image process (this program again, exec'd) that opens the
//     shipped fonts, renders a text and decodes the shipped pictures: the libraries' floor.
// Prints "VmHWM = N MB (target <= 80)" and "ratio taps/no taps = X (target <= 1.25)".
//
// Then the course run: the same program plays every chapter of the shipped tablet course once
// (content/universal/db-tablet.plist, in chapter order): "open chapter N", for each question the
// big arrow ("tap navigation:next nextBIG"), which judges, and 2 s later again, which moves on
// ("Review" and "WeightQuestions" lead on at the first press, so they get one), up to the
// chapter's results, then "command GoHome". Prints "course VmHWM = N MB (target <= 160)"
// and, against three rounds of the whole course, "ratio rounds 3/1 = X (target <= 1.1)":
// memory that stays behind grows with the rounds.
//
// Usage: bench_memory [--lumaret PATH] (default: the lumaret of this build folder).

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "engine/io/Plist.h"
#include "engine/io/PlistValue.h"

namespace {

namespace fs = std::filesystem;

const std::string kContent = LUMARET_CONTENT_DIR;
constexpr double kTargetMb = 80;
constexpr double kTargetRatio = 1.25;
constexpr int kContractions = 100, kOpenings = 10;
constexpr const char* kBareChildFlag = "--bare-sdl-child";
constexpr double kCourseTargetMb = 160;
constexpr double kRoundsTargetRatio = 1.1;
constexpr int kRounds = 3;

// The lumaret built beside this bench: <build>/hosts/desktop/lumaret, <build> being the
// folder whose content/ the bench was built against.
std::string defaultLumaret() {
  fs::path content = fs::path(kContent).lexically_normal();
  if (!content.has_filename()) content = content.parent_path();
  return (content.parent_path() / "hosts" / "desktop" / "lumaret").string();
}

// VmHWM of `pid` in kB, or -1 when it cannot be read (the process is gone).
long readHwm(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

struct Measured {
  bool started = false;
  int exitStatus = -1;    // the exit code, or -1 when it died of a signal
  int signal = 0;
  long hwmKb = -1;        // the largest VmHWM read
  bool atExit = false;    // read at the exit stop (else the last poll while it ran)
  long maxRssKb = 0;      // wait4's ru_maxrss, for comparison (it also counts what exec replaced)
  std::string errors;     // what it wrote to stderr
};

// Runs `argv` (argv[0] is the program) with stdout discarded and stderr kept in `errFile`.
Measured runMeasured(const std::vector<std::string>& argv, const std::string& errFile) {
  Measured m;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  const pid_t pid = fork();
  if (pid < 0) return m;
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (null >= 0) dup2(null, STDOUT_FILENO);
    if (err >= 0) dup2(err, STDERR_FILENO);
    // If tracing is refused the run goes on untraced and is polled instead.
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  m.started = true;
  bool optionsSet = false;
  for (;;) {
    int status = 0;
    rusage usage{};
    const pid_t got = wait4(pid, &status, WNOHANG, &usage);
    if (got == 0) {
      if (!m.atExit) m.hwmKb = std::max(m.hwmKb, readHwm(pid));
      usleep(2000);
      continue;
    }
    if (got < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (WIFEXITED(status) || WIFSIGNALED(status)) {
      m.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      m.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
      m.maxRssKb = usage.ru_maxrss;
      break;
    }
    if (WIFSTOPPED(status)) {
      int deliver = 0;
      const int sig = WSTOPSIG(status);
      const int event = status >> 16;
      if (event == PTRACE_EVENT_EXIT) {
        // Stopped on its way out, memory still mapped: the final high-water mark.
        const long hwm = readHwm(pid);
        if (hwm >= 0) {
          m.hwmKb = std::max(m.hwmKb, hwm);
          m.atExit = true;
        }
      } else if (sig == SIGTRAP && !optionsSet) {
        // The stop after exec.
        ptrace(PTRACE_SETOPTIONS, pid, nullptr,
               reinterpret_cast<void*>(long(PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL)));
        optionsSet = true;
      } else {
        deliver = sig;  // its own signal: pass it on
      }
      ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(long(deliver)));
    }
  }
  std::ifstream err(errFile);
  std::stringstream text;
  text << err.rdbuf();
  m.errors = text.str();
  return m;
}

double mb(long kb) { return double(kb) / 1024.0; }

// The script: the splash ends, then the contractions, then the history openings. Without taps
// it advances the same time, so both runs draw the same number of frames.
std::string script(bool taps) {
  std::string s = "# made by bench_memory\nadvance 5\n";
  for (int i = 0; i < kContractions; ++i)
    s += taps ? "tap baby button.png\nadvance 60\ntap baby button.png\nadvance 240\n" : "advance 300\n";
  for (int i = 0; i < kOpenings; ++i)
    s += taps ? "tap menu list.png\nadvance 1\ntap window check.png\nadvance 1\n" : "advance 2\n";
  return s;
}

// The chapters of the shipped tablet course by number, each with its questions' kinds.
struct Chapter {
  int number = 0;
  std::vector<std::string> kinds;
};

std::vector<Chapter> courseChapters() {
  std::vector<Chapter> chapters;
  const engine::RefPtr<engine::PlistDictionary> db =
      engine::readPlistDictionaryFile(kContent + "universal/db-tablet.plist");
  if (!db) return chapters;
  for (const auto& entry : *db) {
    const std::string& key = entry.key;
    if (key.rfind("chapter", 0) != 0 || key.size() == 7 || key.size() > 16 ||
        key.find_first_not_of("0123456789", 7) != std::string::npos)
      continue;
    const auto* questions = engine::plistCast<engine::PlistArray>(entry.value.get());
    if (!questions) continue;
    Chapter c;
    c.number = std::stoi(key.substr(7));
    for (std::size_t i = 0; i < questions->count(); ++i) {
      const auto* q = questions->objectAtIndex<engine::PlistDictionary>(i);
      c.kinds.push_back(q ? q->valueForKey("type") : "");
    }
    chapters.push_back(c);
  }
  std::sort(chapters.begin(), chapters.end(), [](const Chapter& a, const Chapter& b) { return a.number < b.number; });
  return chapters;
}

// Every chapter once per round, each question judged and left, then home.
std::string courseScript(const std::vector<Chapter>& chapters, int rounds) {
  std::string s = "# made by bench_memory: the course, " + std::to_string(rounds) + " round(s)\nadvance 5\n";
  for (int round = 0; round < rounds; ++round) {
    for (const Chapter& c : chapters) {
      s += "open chapter " + std::to_string(c.number) + "\nadvance 1\n";
      for (const std::string& kind : c.kinds) {
        // After a right answer the arrow shows again 1.5 s on.
        if (kind != "Review" && kind != "WeightQuestions") s += "tap navigation:next nextBIG\nadvance 2\n";
        s += "tap navigation:next nextBIG\nadvance 1\n";
      }
      s += "command GoHome\nadvance 1\n";
    }
  }
  return s;
}

// Questions the run built, by the line each logs when it is made.
int questionsShown(const std::string& errors) {
  int shown = 0;
  for (std::size_t at = errors.find("QUESTION "); at != std::string::npos; at = errors.find("QUESTION ", at + 1))
    ++shown;
  return shown;
}

// One run of lumaret on `scriptText`; prints its line and returns what was measured.
Measured runLumaret(const std::string& lumaret, const fs::path& dir, const std::string& name,
                    const std::string& scriptText) {
  const fs::path data = dir / ("data-" + name);
  const fs::path file = dir / (name + ".txt");
  fs::create_directories(data);
  std::ofstream(file) << scriptText;
  return runMeasured({lumaret, "--headless", "--device", "tablet", "--data", data.string(),
                      "--script", file.string()},
                     (dir / (name + ".err")).string());
}

void printRun(const char* what, const Measured& m) {
  if (!m.started || m.hwmKb < 0) {
    std::printf("%-44s could not be measured\n", what);
    return;
  }
  std::printf("%-44s VmHWM %6.1f MB (%s; ru_maxrss %.1f MB), exit %d\n", what, mb(m.hwmKb),
              m.atExit ? "at exit" : "polled", mb(m.maxRssKb), m.exitStatus);
}

// Why a run did not finish, from its stderr: the runner's "line N: reason", else the last line.
std::string failureReason(const Measured& m) {
  std::istringstream in(m.errors);
  std::string found, last;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) last = line;
    if (line.rfind("line ", 0) == 0) found = line;
  }
  if (m.signal) return "killed by signal " + std::to_string(m.signal);
  if (m.exitStatus == 127) return "could not be started";
  return found.empty() ? last : found;
}

// --- the bare process ---------------------------------------------------------------------------

// SDL, SDL_ttf and SDL_image doing what the home screen needs of them: every shipped font
// opened and used once, every shipped picture decoded and kept.
int bareChild(const std::string& content) {
  if (SDL_Init(0) != 0 || TTF_Init() != 0) return 3;
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  std::vector<TTF_Font*> fonts;
  std::vector<SDL_Surface*> surfaces;
  std::error_code ec;
  for (const auto& entry : fs::recursive_directory_iterator(content, ec)) {
    const std::string ext = entry.path().extension().string();
    const std::string path = entry.path().string();
    if (ext == ".ttf") {
      if (TTF_Font* f = TTF_OpenFont(path.c_str(), 60)) {
        fonts.push_back(f);
        if (SDL_Surface* s = TTF_RenderUTF8_Blended(f, "mam skurcz! 00:00:00", {255, 255, 255, 255}))
          surfaces.push_back(s);
      }
    } else if (ext == ".png" || ext == ".jpg") {
      if (SDL_Surface* s = IMG_Load(path.c_str())) surfaces.push_back(s);
    }
  }
  const int made = int(fonts.size() + surfaces.size());
  for (SDL_Surface* s : surfaces) SDL_FreeSurface(s);
  for (TTF_Font* f : fonts) TTF_CloseFont(f);
  IMG_Quit();
  TTF_Quit();
  SDL_Quit();
  return made > 0 ? 0 : 4;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], kBareChildFlag) == 0) return bareChild(argv[2]);

  std::string lumaret = defaultLumaret();
  if (const char* env = std::getenv("LUMARET_BIN")) lumaret = env;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--lumaret") == 0) lumaret = argv[i + 1];
  if (access(lumaret.c_str(), X_OK) != 0) {
    std::printf("no lumaret program at %s: build the lumaret target first (or pass --lumaret PATH)\n",
                lumaret.c_str());
    return 1;
  }

  char tmpl[] = "/tmp/lumaret-memory-bench-XXXXXX";
  if (!mkdtemp(tmpl)) {
    std::printf("no temporary folder\n");
    return 1;
  }
  const fs::path dir = tmpl;

  char self[4096] = {0};
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  Measured bare;
  if (n > 0)
    bare = runMeasured({std::string(self, size_t(n)), kBareChildFlag, kContent + "universal"},
                       (dir / "bare.err").string());
  const Measured idle = runLumaret(lumaret, dir, "no-taps", script(false));
  const Measured taps = runLumaret(lumaret, dir, "taps", script(true));

  std::error_code ec;
  const auto store = fs::file_size(dir / "data-taps" / "dbc.plist", ec);
  printRun("bare SDL + SDL_ttf + SDL_image:", bare);
  printRun("lumaret, same advances, no taps:", idle);
  printRun("lumaret, 100 contractions + 10 histories:", taps);
  if (!ec) std::printf("contraction store after the run: %ju bytes\n", std::uintmax_t(store));

  const std::vector<Chapter> chapters = courseChapters();
  std::size_t questions = 0;
  for (const Chapter& c : chapters) questions += c.kinds.size();
  Measured once, thrice;
  if (!chapters.empty()) {
    once = runLumaret(lumaret, dir, "course-1", courseScript(chapters, 1));
    thrice = runLumaret(lumaret, dir, "course-" + std::to_string(kRounds), courseScript(chapters, kRounds));
    printRun("lumaret, the course once:", once);
    printRun("lumaret, the course three times:", thrice);
    std::printf("course: %zu chapters, %zu questions; questions shown %d and %d (of %zu and %zu)\n", chapters.size(),
                questions, questionsShown(once.errors), questionsShown(thrice.errors), questions,
                questions * std::size_t(kRounds));
  }

  int result = 0;
  const bool finished = taps.exitStatus == 0;
  if (!finished) {
    std::printf("the tapping run did not finish: %s\n", failureReason(taps).c_str());
    if (taps.exitStatus == 2)
      std::printf("(exit 2: a line of the script could not be carried out, e.g. a tap on an "
                  "element this build's screens do not have)\n");
    result = 1;
  }
  if (idle.exitStatus != 0)
    std::printf("the run without taps did not finish: %s\n", failureReason(idle).c_str());
  if (taps.hwmKb >= 0) {
    const double peak = mb(taps.hwmKb);
    std::printf("VmHWM = %.1f MB (target <= %.0f)%s%s\n", peak, kTargetMb,
                peak <= kTargetMb ? "" : "  ABOVE TARGET", finished ? "" : "  (run incomplete)");
    if (idle.hwmKb > 0 && idle.exitStatus == 0) {
      const double r = double(taps.hwmKb) / double(idle.hwmKb);
      lumaret_bench::printRatio("taps", "no taps", r, kTargetRatio);
      if (!finished) std::printf("the tapping run is incomplete\n");
    }
    if (bare.hwmKb > 0)
      std::printf("the tapping run's peak is %.2f times a bare SDL program's (the libraries' floor)\n",
                  double(taps.hwmKb) / double(bare.hwmKb));
  } else {
    std::printf("VmHWM = unknown (target <= %.0f): the run could not be measured\n", kTargetMb);
    result = 1;
  }

  if (chapters.empty()) {
    std::printf("course VmHWM = unknown (target <= %.0f): no course at %suniversal/db-tablet.plist\n",
                kCourseTargetMb, kContent.c_str());
    result = 1;
  } else if (once.hwmKb < 0) {
    std::printf("course VmHWM = unknown (target <= %.0f): the run could not be measured\n", kCourseTargetMb);
    result = 1;
  } else {
    for (const Measured* m : {&once, &thrice})
      if (m->exitStatus != 0) {
        std::printf("a course run did not finish: %s\n", failureReason(*m).c_str());
        result = 1;
      }
    const double peak = mb(once.hwmKb);
    std::printf("course VmHWM = %.1f MB (target <= %.0f)%s%s\n", peak, kCourseTargetMb,
                peak <= kCourseTargetMb ? "" : "  ABOVE TARGET", once.exitStatus == 0 ? "" : "  (run incomplete)");
    if (thrice.hwmKb > 0)
      lumaret_bench::printNamedRatio("rounds 3/1", double(thrice.hwmKb) / double(once.hwmKb), kRoundsTargetRatio);
  }
  fs::remove_all(dir, ec);
  return result;
}
