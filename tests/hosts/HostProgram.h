#pragma once
// Runs the shipped program headless on a script in a temporary folder of its own, and reads
// back its exit status and outputs. `Base` is the GoogleTest fixture base (plain or
// parameterised).

#include <cjson/cJSON.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace hosttest {

struct RunResult {
  int status = -1;
  std::string out, err;
};

inline std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

template <class Base>
class ProgramTest : public Base {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/lumaret-host-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + dir + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  // `extra` are further options, each already quoted for the shell where it needs it.
  RunResult run(const std::string& script, const std::vector<std::string>& extra = {}) {
    std::ofstream(dir + "/script.txt") << script;
    std::string cmd = std::string(LUMARET_BINARY) + " --headless --data '" + dir + "/data'" +
                      " --script '" + dir + "/script.txt'";
    for (const std::string& e : extra) cmd += " " + e;
    cmd += " >'" + dir + "/out.txt' 2>'" + dir + "/err.txt'";
    RunResult r;
    int raw = std::system(cmd.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = slurp(dir + "/out.txt");
    r.err = slurp(dir + "/err.txt");
    return r;
  }
  static std::string slurp(const std::string& path) { return hosttest::slurp(path); }
  std::string dir;
};

// Reading members of a node of the program's dump; a missing or mistyped member reads as a
// value no node has ("<none>", -999, false, nothing).
struct DumpReading {
  static const cJSON* key(const cJSON* node, const char* name) { return cJSON_GetObjectItemCaseSensitive(node, name); }
  static std::string text(const cJSON* node, const char* name) {
    const cJSON* v = key(node, name);
    return cJSON_IsString(v) ? v->valuestring : "<none>";
  }
  static int number(const cJSON* node, const char* name) {
    const cJSON* v = key(node, name);
    return cJSON_IsNumber(v) ? v->valueint : -999;
  }
  static bool flag(const cJSON* node, const char* name) { return cJSON_IsTrue(key(node, name)); }
  static std::vector<double> numbers(const cJSON* node, const char* name) {
    std::vector<double> out;
    const cJSON* v = nullptr;
    cJSON_ArrayForEach(v, key(node, name)) out.push_back(v->valuedouble);
    return out;
  }
};

}  // namespace hosttest
