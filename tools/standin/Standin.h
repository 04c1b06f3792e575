#pragma once
// A local stand-in of the services the application talks to: an HTTPS server on the loopback
// with the build's throw-away certificates. Tests run it in-process (port 0) or as the program
// lumaret-standin; each route's answers can be turned into the failures a real network gives
// (an error status, an empty, slow, trickling or cut answer, a dropped or held connection),
// and it keeps a record of what it was sent, the pass masked.
//
// Routes, their fixtures (under the fixtures dir) read at each request:
//   "signup"  = POST /reg/: the pass in the body checked (403 when wrong); answers signup/answer.
//   "version" = POST /V3/appdb/?...&element=version: the pass checked; answers the first line of
//               content/version, then "\n" and "size=N sha256=HEX" of what "package" would
//               serve now (mode "nosum": not that line; "badsum": a wrong sum of that length).
//   "package" = POST /V3/appdb/?...&element=.zip: the pass checked; answers content/package.zip,
//               or without one the folder content/package/ packed as packFolder does.
//   "page"    = GET /V3/appdata/?...&page=NAME: content/pages/NAME.html, 404 when there is none
//               or NAME is not [A-Za-z0-9_-]+.
// Another element= value on /V3/appdb/ is 404 like any other address. Control, over HTTP as
// in-process:
//   POST /_control {"route":"signup","mode":"status","status":503,"body":"..."}  (setMode)
//        also "ms" (slow) and "bytes_per_s" (trickle)
//   POST /_control/release {"route":"signup"}                                 (release)
//   POST /_control/reset                                                      (reset)
//   GET  /_control/requests   [{method, path, query, body, pass_ok, fields, query_fields}]

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace standin {

// How long any wait of the stand-in may last: a held answer, a slow one, a trickle.
constexpr int kLongestWaitMs = 30000;

struct Options {
  int port = 0;                 // 0: any free port
  std::string fixturesDir;      // empty: the repository's tools/standin/fixtures
  std::string certsDir;         // empty: the build's certificates (LUMARET_STANDIN_CERTS_DIR)
  std::string pass;             // the pass signup, version and package want; empty: none is right
  // The certificate served: <certsDir><certName>.pem with <certName>-key.pem ("other-host"
  // gives one for another name).
  std::string certName = "server";
  bool ipv6 = true;             // also serve on ::1, same port, when that can be bound
  // One line a request (method, path without query, status, length), called from the
  // server's threads; empty: standard error.
  std::function<void(const std::string& line)> log;
};

using Pairs = std::vector<std::pair<std::string, std::string>>;

struct RecordedRequest {
  std::string method, path, query, body;  // body and query with the pass replaced by ***
  bool passOk = false;                    // the body's "pass" is the one configured
  Pairs fields;                           // the body's pairs, decoded (pass ***)
  Pairs queryFields;                      // the query's pairs, decoded (pass ***)
  // The first decoded body value of `key`; nothing when the body has no such pair.
  std::optional<std::string> field(std::string_view key) const;
};

struct Mode {                     // what a route answers next
  // normal | status | empty | slow | trickle | broken | drop | hold, and on any route nosum |
  // badsum, which only the version route answers differently (the others as normal).
  std::string mode = "normal";
  // status: the answer's status and body. slow, trickle, broken, hold: the route's own answer,
  // its body replaced by `body` when that is not empty.
  int status = 200; std::string body; int ms = 0; int bytesPerSecond = 0;
};

// Form-urlencoded pairs ("a=1&b=x+y%21"), each key and value decoded ('+' a space, %XX a
// byte; a malformed % kept as it is). A pair without "=" has an empty value.
Pairs decodePairs(std::string_view text);

class Server {
 public:
  explicit Server(Options options);
  ~Server();                       // stops
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  bool start(std::string& error);  // loopback only (127.0.0.1, ::1); serves on its own threads
  int port() const;
  std::string baseUrl() const;     // "https://127.0.0.1:PORT"
  std::string ipv6BaseUrl() const; // "https://[::1]:PORT"; empty when ::1 is not served
  void stop();                     // held and slow answers give up at once

  // As POST /_control; false (nothing changed) for an unknown route or mode, or a status
  // outside 200 to 599. Modes stay until changed.
  bool setMode(const std::string& route, const Mode& mode);
  void release(const std::string& route);                     // lets held requests answer
  std::vector<RecordedRequest> requests() const;              // as GET /_control/requests
  void reset();                                               // as POST /_control/reset
  std::size_t held(const std::string& route) const;           // answers waiting for release
  // Waits up to `timeoutMs` for the record to hold `count` requests; true when it does.
  bool waitForRequests(std::size_t count, int timeoutMs) const;
  // Waits up to `timeoutMs` for `count` answers of `route` to be held; true when they are.
  bool waitForHeld(const std::string& route, std::size_t count, int timeoutMs) const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace standin
