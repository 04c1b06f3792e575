// The content updater through the shipped program against the local stand-in: two runs with
// --update-content and `wait` walk both phases; the files, the settings, the search paths and
// what the service was asked are checked after each.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/io/Plist.h"
#include "engine/io/PlistValue.h"
#include "hosts/HostProgram.h"
#include "hosts/StandinProgram.h"
#include "hosts/desktop/Script.h"
#include "source/shell/ServiceSettings.h"
#include "tools/standin/Standin.h"

namespace {

namespace fs = std::filesystem;

class ContentProgram : public hosttest::StandinProgramTest {
 protected:
  std::vector<std::string> options() const {
    std::vector<std::string> o = {"--device", "tablet", "--update-content"};
    for (const std::string& option : serviceOptions()) o.push_back(option);
    return o;
  }
  // A missing file, a missing key and a value that is no string all give "(none)", so a setting
  // stored as an empty string can be told from one that was never written.
  std::string setting(const char* key) const {
    engine::RefPtr<engine::PlistDictionary> s = engine::readPlistDictionaryFile(dir + "/data/UserDefault.plist");
    const auto* v = s ? s->objectForKey<engine::PlistString>(key) : nullptr;
    return v ? v->value() : std::string("(none)");
  }
  // Counts over the server's whole request list, not over the last run alone.
  int packageRequests() const {
    int n = 0;
    for (const auto& r : server->requests())
      for (const auto& [k, v] : r.queryFields)
        if (k == "element" && v == ".zip") ++n;
    return n;
  }
  // The expected version is the fixture's first line, so the checks follow the sample content when
  // it changes.
  std::string code() const {
    std::ifstream in(std::string(LUMARET_STANDIN_FIXTURES_DIR) + "content/version");
    std::string line;
    std::getline(in, line);
    return line;
  }
};

TEST_F(ContentProgram, TwoRunsDownloadThenUnpackTheSamplePackage) {
  const std::string script = "advance 3\nwait\nadvance 0.1\nwait\npaths\n";
  const std::string data = dir + "/data/";
  hosttest::RunResult r = run(script, options());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("asset man!"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("version: " + server->baseUrl() + "/V3/appdb/?app=Pebblet&platform=android"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(setting("downloaded-version-code"), code());
  // After the first run the archive lies on disk still packed: no package folder exists, and the
  // search paths don't name one.
  EXPECT_TRUE(fs::exists(data + "lumaret-update-temp-package.zip"));
  EXPECT_FALSE(fs::exists(data + "package"));
  EXPECT_EQ(r.out.find(data + "package/"), std::string::npos) << r.out;
  EXPECT_EQ(packageRequests(), 1);

  // Script and options are the same as before; only what the first run left on disk makes this run
  // unpack.
  r = run(script, options());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(setting("current-version-code"), code());
  // Emptied, not removed: a removed key would read "(none)" and fail here.
  EXPECT_EQ(setting("downloaded-version-code"), "");
  EXPECT_FALSE(fs::exists(data + "lumaret-update-temp-package.zip"));
  EXPECT_TRUE(fs::exists(data + "package/info.html"));
  EXPECT_TRUE(fs::exists(data + "package/db-tablet.plist"));
  // `paths` prints one JSON array whose first entry is the package folder.
  EXPECT_NE(r.out.find("[\"" + data + "package/\","), std::string::npos) << r.out;
  // Still 1 over both runs, so the second run worked from the stored archive and fetched no other.
  EXPECT_EQ(packageRequests(), 1);
  for (const auto& q : server->requests()) {
    EXPECT_TRUE(q.passOk);
    EXPECT_EQ(q.body, "pass=***");
  }
  // Nothing secret reaches the log.
  EXPECT_EQ(r.err.find(ServiceSettings::pass()), std::string::npos);
}

TEST_F(ContentProgram, HeadlessUpdateContentWithoutTheOverlayDoesNothing) {
  // Before home has made its overlay (the splash still shows) nothing is asked.
  const hosttest::RunResult r = run("update-content\nwait\nquit\n",
                                    {"--device", "tablet", "--services", server->baseUrl()});
  // The command is accepted and the program ends normally; the update being skipped is no script
  // error.
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(server->requests().empty());
}

TEST(ContentScript, UpdateContentAndPathsTakeNoArguments) {
  host::ScriptCommand c;
  std::string error;
  ASSERT_TRUE(host::parseScriptLine("update-content", c, error)) << error;
  EXPECT_EQ(c.kind, host::ScriptCommand::Kind::UpdateContent);
  ASSERT_TRUE(host::parseScriptLine("paths", c, error)) << error;
  EXPECT_EQ(c.kind, host::ScriptCommand::Kind::Paths);
  EXPECT_FALSE(host::parseScriptLine("paths now", c, error));
  EXPECT_FALSE(host::parseScriptLine("update-content please", c, error));
}

}  // namespace
