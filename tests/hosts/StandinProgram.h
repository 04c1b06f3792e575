#pragma once
// A test of the shipped program with the local stand-in of the services running beside it, on
// the loopback, with the build's pass and throw-away certificates.

#include <memory>
#include <string>
#include <vector>

#include "hosts/HostProgram.h"
#include "source/shell/ServiceSettings.h"
#include "tools/standin/Standin.h"

namespace hosttest {

class StandinProgramTest : public ProgramTest<::testing::Test> {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    standin::Options o;
    o.pass = ServiceSettings::pass();
    o.log = [](const std::string&) {};
    server = std::make_unique<standin::Server>(o);
    std::string error;
    ASSERT_TRUE(server->start(error)) << error;
  }
  void TearDown() override {
    server.reset();
    ProgramTest::TearDown();
  }
  // The program's options that point it at the stand-in.
  std::vector<std::string> serviceOptions() const {
    return {"--services", server->baseUrl(), "--ca-file", std::string("'") + LUMARET_STANDIN_CERTS_DIR + "ca.pem'"};
  }
  std::unique_ptr<standin::Server> server;
};

}  // namespace hosttest
