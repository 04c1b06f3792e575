// lumaret-standin itself, started as a process: its address as the first line, answers, and a
// clean stop on SIGTERM and SIGINT; the command lines it refuses; and its "pack" form.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "StandinTestSupport.h"
#include "source/shell/ServiceSettings.h"
#include "tools/standin/Pack.h"

namespace {

using namespace standintest;

// The program with its standard output and error on pipes.
class Program {
 public:
  // Takes the arguments without the program's name. After a failed pipe or fork, started() is
  // false; a failed exec shows up later as exit status 127 from wait().
  explicit Program(const std::vector<std::string>& args) {
    // Everything the child needs is made before the fork: it only calls exec.
    std::string binary = LUMARET_STANDIN_BINARY;
    // execv wants writable strings, so the arguments are copied. argv points into these copies,
    // which therefore must not change or go away before the exec.
    std::vector<std::string> copies = args;
    std::vector<char*> argv{binary.data()};
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) return;
    pid_ = ::fork();
    // The child puts the write ends in place of its standard output and error, then closes all
    // four originals. The parent closes its write ends for the same reason: a reader sees the end
    // of a pipe only when no copy of the write end is open.
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      ::dup2(err[1], 2);
      ::close(out[0]), ::close(out[1]), ::close(err[0]), ::close(err[1]);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    // Standard output stays blocking, as firstLine() polls before it reads and out() reads only
    // after the end. Standard error is made non-blocking so that drainErr() can take what is there
    // and return.
    out_ = out[0];
    err_ = err[0];
    ::fcntl(err_, F_SETFL, O_NONBLOCK);
  }
  // A test that fails halfway must leave no server running, so a program not yet collected is
  // killed and waited for. Once wait() has collected it, the number may belong to another process
  // and must not be signalled.
  ~Program() {
    if (pid_ > 0 && status_ == kRunning) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) ::close(out_);
    if (err_ >= 0) ::close(err_);
  }
  bool started() const { return pid_ > 0; }

  // The first line of standard output, waiting up to 10 s for it.
  std::string firstLine() {
    // Reads one byte at a time so that nothing beyond the newline is taken; out() can then show
    // whether anything followed. Without a full line the result begins with "<no line>: ", which
    // no address matches.
    std::string line;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
      pollfd p{out_, POLLIN, 0};
      // Short waits of 100 ms bring the loop back to its deadline even when nothing arrives.
      if (::poll(&p, 1, 100) <= 0) continue;
      char c = 0;
      if (::read(out_, &c, 1) != 1) break;
      if (c == '\n') return line;
      line += c;
    }
    return "<no line>: " + line;
  }
  // Waits up to 10 s for the program to end; its exit status, or -1 when it did not end by
  // itself (or ended by a signal).
  int wait() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
      // Emptied on every round, because a program that has filled the pipe would block on its next
      // write and never end.
      drainErr();
      int raw = 0;
      if (::waitpid(pid_, &raw, WNOHANG) == pid_) {
        // Once more after the end, for what was written since the last round.
        drainErr();
        // An end by a signal is stored as -1, which differs from kRunning, so the destructor
        // leaves the process alone. When the time runs out, status_ stays as it was and the
        // destructor still kills.
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        return status_;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }
  void signal(int which) const { ::kill(pid_, which); }
  // The rest of standard output, once the program has ended.
  std::string out() {
    // While the program runs it holds the pipe open, and a blocking read to the end would not
    // return.
    if (status_ == kRunning) return "<still running>";
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(out_, buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
    return text;
  }
  // Holds just what wait() has collected, so it is empty before that call.
  const std::string& err() const { return err_text_; }

 private:
  void drainErr() {
    char buf[4096];
    ssize_t n;
    while ((n = ::read(err_, buf, sizeof buf)) > 0) err_text_.append(buf, static_cast<std::size_t>(n));
  }
  // Lies apart from the exit statuses 0 to 255 and from the -1 that wait() stores.
  static constexpr int kRunning = -2;
  pid_t pid_ = -1;
  int out_ = -1, err_ = -1;
  int status_ = kRunning;
  std::string err_text_;
};

class StandinProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/lumaret-standin-program-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    std::filesystem::create_directories(dir + "/fixtures/signup");
    std::ofstream(dir + "/fixtures/signup/answer") << "registered\n";
    // The newline belongs to the file and not to the pass: the tests send kPass without it and are
    // accepted.
    std::ofstream(dir + "/pass") << kPass << "\n";
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string dir;
};

TEST_F(StandinProgramTest, PrintsItsAddressFirstAnswersAndStopsOnASignal) {
  for (const int which : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(which == SIGTERM ? "SIGTERM" : "SIGINT");
    // Port 0 lets the system choose a free port, so the printed address is the test's one way to
    // learn it.
    Program program({"--port", "0", "--fixtures", dir + "/fixtures", "--certs", LUMARET_STANDIN_CERTS_DIR,
                     "--pass-file", dir + "/pass"});
    ASSERT_TRUE(program.started());
    const std::string line = program.firstLine();
    std::smatch m;
    // The whole line has to match, so words before or after the address fail the test.
    ASSERT_TRUE(std::regex_match(line, m, std::regex(R"(https://127\.0\.0\.1:([0-9]+))"))) << line;
    const int port = std::stoi(m[1]);

    const Exchange right = signup(port, "fname=Typed&pass=" + kPass);
    EXPECT_TRUE(right.completed) << right.error;
    EXPECT_EQ(right.status, 200);
    EXPECT_EQ(right.body, "registered\n");
    EXPECT_EQ(signup(port, "pass=wrong").status, 403);

    program.signal(which);
    EXPECT_EQ(program.wait(), 0) << program.err();
    EXPECT_EQ(program.out(), "");  // nothing after the address
    // The last number is the size of the answer: "registered\n" is 11 bytes.
    EXPECT_NE(program.err().find("standin: POST /reg/ 200 11\n"), std::string::npos) << program.err();
    EXPECT_NE(program.err().find("standin: POST /reg/ 403 "), std::string::npos) << program.err();
    EXPECT_EQ(program.err().find(kPass), std::string::npos) << program.err();
    EXPECT_EQ(program.err().find("Typed"), std::string::npos) << program.err();
  }
}

TEST_F(StandinProgramTest, WithoutAPassFileWantsTheApplicationsPass) {
  ServiceSettings::reset();
  Program program({"--fixtures", dir + "/fixtures"});
  ASSERT_TRUE(program.started());
  const std::string line = program.firstLine();
  // The last colon, since the one after "https" comes first.
  const std::size_t colon = line.rfind(':');
  ASSERT_NE(colon, std::string::npos) << line;
  const int port = std::atoi(line.c_str() + colon + 1);
  EXPECT_EQ(signup(port, "pass=" + ServiceSettings::pass()).status, 200);
  EXPECT_EQ(signup(port, "pass=" + kPass).status, 403);
  program.signal(SIGTERM);
  EXPECT_EQ(program.wait(), 0);
}

TEST_F(StandinProgramTest, RefusesWhatItCannotServe) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string says;
  };
  const std::string pass = dir + "/pass";
  // Status 2 stands for a command line that is refused, status 1 for a server that cannot start.
  // 65536 is one more than the highest port, and the last case names a folder that exists but
  // holds no certificates.
  const std::vector<Case> cases = {
      {"bad port", {"--port", "http", "--pass-file", pass}, 2, "no such port"},
      {"port too high", {"--port", "65536", "--pass-file", pass}, 2, "no such port"},
      {"no pass file", {"--pass-file", dir + "/nothing"}, 2, "cannot read the pass file"},
      {"unknown option", {"--pass-file", pass, "--open"}, 2, "usage:"},
      {"option without value", {"--pass-file"}, 2, "usage:"},
      {"no certificates", {"--pass-file", pass, "--certs", dir}, 1, "the build makes the certificates"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Program program(c.args);
    ASSERT_TRUE(program.started());
    EXPECT_EQ(program.wait(), c.status);
    // A refused start prints no address, so a script waiting for one is not misled.
    EXPECT_EQ(program.out(), "");
    EXPECT_NE(program.err().find(c.says), std::string::npos) << program.err();
  }
}

TEST_F(StandinProgramTest, PacksAFolderAsTheLibraryDoes) {
  std::filesystem::create_directories(dir + "/in/sub");
  std::ofstream(dir + "/in/sub/a.txt") << "a";
  std::ofstream(dir + "/in/b.txt") << "b";
  std::filesystem::create_directories(dir + "/linked");
  std::filesystem::create_symlink("../in/b.txt", dir + "/linked/link");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string says;  // empty: nothing on standard error
  };
  // The failing cases share bad.zip, so one check at the end shows that none of them created it.
  const std::vector<Case> cases = {
      {"a folder", {"pack", dir + "/in", dir + "/out.zip"}, 0, ""},
      {"a link in it", {"pack", dir + "/linked", dir + "/bad.zip"}, 1, "not a regular file or folder"},
      {"no folder", {"pack", dir + "/nothing", dir + "/bad.zip"}, 1, "not a folder"},
      {"no output", {"pack", dir + "/in"}, 2, "usage:"},
      {"too much", {"pack", dir + "/in", dir + "/bad.zip", "x"}, 2, "usage:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Program program(c.args);
    ASSERT_TRUE(program.started());
    EXPECT_EQ(program.wait(), c.status);
    EXPECT_EQ(program.out(), "");
    if (c.says.empty()) {
      EXPECT_EQ(program.err(), "");
    } else {
      EXPECT_NE(program.err().find(c.says), std::string::npos) << program.err();
    }
    if (c.status == 1) {
      // The first newline is also the last character, so the error is exactly one line. The usage
      // text of status 2 is not held to this.
      EXPECT_EQ(program.err().find('\n'), program.err().size() - 1) << program.err();
    }
  }
  std::string zip;
  ASSERT_EQ(standin::packFolderToMemory(dir + "/in", &zip), "");
  std::ifstream in(dir + "/out.zip", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), zip);
  EXPECT_FALSE(std::filesystem::exists(dir + "/bad.zip"));
}

}  // namespace
