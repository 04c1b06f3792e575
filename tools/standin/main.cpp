// lumaret-standin: the local stand-in of the services, as a program. Prints its address as its
// first line, then serves until SIGTERM or SIGINT. "pack" makes a content package instead.

#include <pthread.h>
#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "StandinPass.h"
#include "tools/standin/Pack.h"
#include "tools/standin/Standin.h"

namespace {

const char* const kUsage =
    "usage: lumaret-standin [--port N] [--fixtures DIR] [--certs DIR] [--pass-file F] [--cert NAME]\n"
    "       lumaret-standin pack DIR OUT.zip\n"
    "  Serves the stand-in of the services on https://127.0.0.1:PORT (and [::1]) until SIGTERM\n"
    "  or SIGINT, and prints that address first.\n"
    "  --port N        the port (default 0: any free one)\n"
    "  --fixtures DIR  the answers' folder (default: the repository's tools/standin/fixtures)\n"
    "  --certs DIR     the certificates' folder (default: the build's standin folder)\n"
    "  --pass-file F   the pass the sign-up and the content want, the file's first line\n"
    "                  (default: the build's)\n"
    "  --cert NAME     serve NAME.pem with NAME-key.pem (default server)\n"
    "  pack packs the folder DIR into the content package OUT.zip, as the package route does\n"
    "  (exit 1 with the reason when it cannot).\n";

// Reads the first line into `pass`. An empty file still gives true with an empty pass, which main
// turns down after its option loop; false means only that the file could not be opened.
bool readPass(const std::string& path, std::string& pass) {
  std::ifstream in(path);
  if (!in) return false;
  std::getline(in, pass);
  // Trims the end alone, so a CRLF file or a stray blank does not spoil the comparison: "abc \r"
  // becomes "abc", while leading blanks stay part of the pass.
  while (!pass.empty() && (pass.back() == '\r' || pass.back() == ' ' || pass.back() == '\t'))
    pass.pop_back();
  return true;
}

}  // namespace

// Exit codes: 0 for a finished run, 1 when packing or starting the server fails, 2 for bad
// arguments or no usable pass.
int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "pack") {
    if (argc != 4) {
      std::cerr << kUsage;
      return 2;
    }
    const std::string error = standin::packFolder(argv[2], argv[3]);
    if (!error.empty()) {
      std::cerr << "lumaret-standin: " << error << "\n";
      return 1;
    }
    return 0;
  }
  standin::Options options;
  // Set before the loop so that --pass-file can replace it.
  options.pass = kStandinDefaultPass;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option given last without its value matches no branch below and ends in the usage text
    // with exit 2.
    const bool hasValue = i + 1 < argc;
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (arg == "--port" && hasValue) {
      char* end = nullptr;
      const long port = std::strtol(argv[++i], &end, 10);
      // Trailing text such as "80x" leaves `end` on the "x" and is refused; a number too big for
      // long comes back as LONG_MAX or LONG_MIN, so the range check catches it.
      if (*end != '\0' || port < 0 || port > 65535) {
        std::cerr << "lumaret-standin: no such port: " << argv[i] << "\n";
        return 2;
      }
      options.port = static_cast<int>(port);
    } else if (arg == "--fixtures" && hasValue) {
      options.fixturesDir = argv[++i];
    } else if (arg == "--certs" && hasValue) {
      options.certsDir = argv[++i];
    } else if (arg == "--cert" && hasValue) {
      options.certName = argv[++i];
    } else if (arg == "--pass-file" && hasValue) {
      if (!readPass(argv[++i], options.pass)) {
        std::cerr << "lumaret-standin: cannot read the pass file " << argv[i] << "\n";
        return 2;
      }
    } else {
      std::cerr << kUsage;
      return 2;
    }
  }
  if (options.pass.empty()) {
    std::cerr << "lumaret-standin: no pass (give --pass-file F)\n";
    return 2;
  }

  // Taken by sigwait below; blocked before the server's threads start so none of them gets it.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // Writing to a connection or pipe the other end has closed then fails with an error instead of
  // killing the process.
  signal(SIGPIPE, SIG_IGN);

  standin::Server server(options);
  std::string error;
  if (!server.start(error)) {
    std::cerr << "lumaret-standin: " << error << "\n";
    return 1;
  }
  // Printed only after start, when a port chosen for --port 0 is known; endl flushes, so a parent
  // reading through a pipe gets it at once.
  std::cout << server.baseUrl() << std::endl;
  std::cerr << "standin: serving " << server.baseUrl();
  if (!server.ipv6BaseUrl().empty()) std::cerr << " and " << server.ipv6BaseUrl();
  std::cerr << std::endl;

  int which = 0;
  // A signal that came during startup is still pending, being blocked, and ends this wait
  // immediately.
  sigwait(&stopSignals, &which);
  std::cerr << "standin: stopping" << std::endl;
  server.stop();
  return 0;
}
