/*
 * Runs an HTTPS server on the loopback address that answers a few fixed service routes from
 * fixture files, records the requests and lets its user choose how each route behaves. A
 * listener's catch-all handlers pass a request to Impl::handle, which gives it to control() or
 * else masks, records and routes it; deliver() then applies the route's mode. One mutex and one
 * condition variable serve the modes, releases, held counts, records and the stop flag, so held
 * answers, waiting callers and stop() all wake each other. Once start() has bound its port, the
 * object cannot be started again, not even after stop().
 */
#include "tools/standin/Standin.h"

#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#include <cjson/cJSON.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "tools/standin/Pack.h"

namespace standin {

namespace {

using Clock = std::chrono::steady_clock;

// Worker threads a listener keeps: held answers each take one until released.
constexpr std::size_t kWorkers = 8;
// A broken answer promises this many bytes more than it sends.
constexpr std::size_t kBrokenShortfall = 64;
// A trickle sends its body in about this many pieces a second.
constexpr int kTricklePiecesPerSecond = 20;

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes one key or value: "a%2Fb+c" gives "a/b c", as 2 * 16 + 15 is 47, the code of "/". A "%"
// without two hex digits after it is kept as it is, so "5%" and "%zz" come out unchanged.
std::string decodeComponent(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      out += ' ';
    } else if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
      out += static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Calls `fn(piece)` for every "&"-separated piece of `text`, empty ones too.
template <class Fn>
void eachPiece(std::string_view text, Fn fn) {
  // "a=1&&b" gives the pieces "a=1", "" and "b"; an empty text gives one empty piece.
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('&', start);
    fn(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return;
    start = end + 1;
  }
}

// The key is compared decoded, so "p%61ss=x" counts as well. A piece without "=" has no value to
// hide and does not.
bool isPassKey(std::string_view piece, std::size_t eq) {
  return eq != std::string_view::npos && decodeComponent(piece.substr(0, eq)) == "pass";
}

// `text` byte for byte, but the value of every "pass" pair replaced by ***.
std::string maskPass(std::string_view text) {
  // "a=1&&pass=x" becomes "a=1&&pass=***": the separators go back in for empty pieces too, and the
  // key keeps the spelling it was sent in.
  std::string out;
  bool first = true;
  eachPiece(text, [&](std::string_view piece) {
    if (!first) out += '&';
    first = false;
    const std::size_t eq = piece.find('=');
    if (isPassKey(piece, eq)) {
      out += piece.substr(0, eq + 1);
      out += "***";
    } else {
      out += piece;
    }
  });
  return out;
}

Pairs maskedPairs(std::string_view text) {
  Pairs pairs = decodePairs(text);
  for (auto& [key, value] : pairs)
    if (key == "pass") value = "***";
  return pairs;
}

// `out` is left alone when the file cannot be opened. An empty file is a success with an empty
// string.
bool readFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

std::string withSlash(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

// setMode() accepts only these names. A new mode needs an entry here and its branch in deliver(),
// where a name without a branch gets the route's ordinary answer.
const std::vector<std::string>& knownModes() {
  static const std::vector<std::string> modes = {"normal", "slow",  "status", "empty", "trickle",
                                                 "broken", "drop",  "hold",   "nosum", "badsum"};
  return modes;
}

// The target's path, undecoded, so that a log line stays one line whatever was sent.
std::string rawPath(const httplib::Request& req) {
  const std::size_t q = req.target.find('?');
  return q == std::string::npos ? req.target : req.target.substr(0, q);
}

std::string rawQuery(const httplib::Request& req) {
  const std::size_t q = req.target.find('?');
  return q == std::string::npos ? std::string() : req.target.substr(q + 1);
}

// Converting a double outside int's range is undefined, so the value is clamped first: 3000000000
// gives 2147483647, and 2.9 gives 2. A missing item or one of another type gives `fallback`.
int jsonInt(const cJSON* object, const char* name, int fallback) {
  const cJSON* item = cJSON_GetObjectItemCaseSensitive(object, name);
  if (!cJSON_IsNumber(item)) return fallback;
  const double v = item->valuedouble;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(v);
}

// Returns a copy, because the item's own text goes when the caller deletes the JSON tree.
std::string jsonText(const cJSON* object, const char* name) {
  const cJSON* item = cJSON_GetObjectItemCaseSensitive(object, name);
  return cJSON_IsString(item) ? std::string(item->valuestring) : std::string();
}

// An array of [key, value] arrays and not an object, so that repeated keys and their order
// survive. The caller owns the result until it adds it to a tree.
cJSON* pairsJson(const Pairs& pairs) {
  cJSON* array = cJSON_CreateArray();
  for (const auto& [key, value] : pairs) {
    cJSON* pair = cJSON_CreateArray();
    cJSON_AddItemToArray(pair, cJSON_CreateString(key.c_str()));
    cJSON_AddItemToArray(pair, cJSON_CreateString(value.c_str()));
    cJSON_AddItemToArray(array, pair);
  }
  return array;
}

struct Answer {
  int status = 200;
  std::string body;
  std::string type = "text/plain";
};

// The first decoded value of `key` in `pairs`, empty when there is none.
std::string firstValue(const Pairs& pairs, std::string_view key) {
  for (const auto& [k, v] : pairs)
    if (k == key) return v;
  return "";
}

// A page name from the query, which becomes part of a fixture's path.
bool isPageName(std::string_view name) {
  // With no "." or "/" allowed, a name such as "../x" is refused and the path stays inside
  // content/pages/.
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

// Two digits a byte, high half first: 0xa7 gives "a7", and the 32-byte digest gives 64 characters.
// An empty result means that the digest failed.
std::string sha256Hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1) return "";
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 15];
  }
  return out;
}

// The connection the worker thread serves, as a descriptor of our own (see Server::stop).
thread_local int tConnection = -1;

}  // namespace

// Splits first and decodes afterwards, so a "%26" or "%3D" inside a value does not split it. Only
// the first "=" separates: "a=1=2" is key "a" with value "1=2", and "flag" alone gets an empty
// value. Order and duplicates are kept, empty pieces dropped.
Pairs decodePairs(std::string_view text) {
  Pairs pairs;
  if (text.empty()) return pairs;
  eachPiece(text, [&](std::string_view piece) {
    if (piece.empty()) return;
    const std::size_t eq = piece.find('=');
    if (eq == std::string_view::npos)
      pairs.emplace_back(decodeComponent(piece), std::string());
    else
      pairs.emplace_back(decodeComponent(piece.substr(0, eq)), decodeComponent(piece.substr(eq + 1)));
  });
  return pairs;
}

// The first match wins. Unlike firstValue(), this tells a missing key (nullopt) from an empty
// value.
std::optional<std::string> RecordedRequest::field(std::string_view key) const {
  for (const auto& [k, v] : fields)
    if (k == key) return v;
  return std::nullopt;
}

// `options` and `routes` do not change after the constructor, so the workers read them without a
// lock. The maps, the records, `connections` and `stopping` are shared between threads and need
// `mutex`.
struct Server::Impl {
  // A service route: its method and path (and the query's element= value, when routes share
  // a path), and how it answers in the normal mode and in the modes that only change what.
  struct Route {
    // An empty `element` means that the query plays no part in the choice of the route.
    std::string name, method, path, element;
    std::function<Answer(const Impl&, const RecordedRequest&, const Mode&)> answer;
  };
  // The thread uses the server, so it must be joined before a Listener goes; stop() does that.
  // `finished` tells start() that listening has ended, so it need not wait out its time limit for
  // a server that failed at once.
  struct Listener {
    std::unique_ptr<httplib::SSLServer> server;
    std::thread thread;
    std::atomic<bool> finished{false};
  };

  // An empty folder option falls back to its macro. The closing slash lets the rest of the code
  // append file names directly.
  explicit Impl(Options o) : options(std::move(o)) {
    if (options.fixturesDir.empty()) options.fixturesDir = LUMARET_STANDIN_FIXTURES_DIR;
    if (options.certsDir.empty()) options.certsDir = LUMARET_STANDIN_CERTS_DIR;
    options.fixturesDir = withSlash(options.fixturesDir);
    options.certsDir = withSlash(options.certsDir);
    routes.push_back({"signup", "POST", "/reg/", "",
                      [](const Impl& impl, const RecordedRequest& r, const Mode&) {
                        if (!r.passOk) return wrongPass();
                        return impl.fixture("signup/answer");
                      }});
    // This route and the next share method and path; only element= in the query tells them apart.
    routes.push_back({"version", "POST", "/V3/appdb/", "version",
                      [](const Impl& impl, const RecordedRequest& r, const Mode& mode) {
                        return r.passOk ? impl.version(mode) : wrongPass();
                      }});
    routes.push_back({"package", "POST", "/V3/appdb/", ".zip",
                      [](const Impl& impl, const RecordedRequest& r, const Mode&) {
                        if (!r.passOk) return wrongPass();
                        Answer a = impl.package();
                        // Only a good answer is a ZIP; an error's message stays text/plain.
                        if (a.status == 200) a.type = "application/zip";
                        return a;
                      }});
    // The one route that does not look at the pass.
    routes.push_back({"page", "GET", "/V3/appdata/", "",
                      [](const Impl& impl, const RecordedRequest& r, const Mode&) {
                        return impl.page(firstValue(r.queryFields, "page"));
                      }});
  }

  static Answer wrongPass() { return Answer{403, "stand-in: wrong or missing pass\n"}; }

  // The code: the fixture's first line. Then, unless "nosum", the size and SHA-256 of what the
  // package route would serve now ("badsum": every digit of the sum changed, same length); only
  // after a code of exactly 32 bytes, since a reader takes the first 32 bytes as the code.
  Answer version(const Mode& mode) const {
    Answer a = fixture("content/version");
    if (a.status != 200) return a;
    a.body = a.body.substr(0, a.body.find('\n'));
    while (!a.body.empty() && a.body.back() == '\r') a.body.pop_back();
    if (mode.mode == "nosum" || a.body.size() != 32) return a;
    // Packed again for this answer when the package is a folder. The size and sum still fit what
    // the package route sends, because the same files pack to the same bytes.
    const Answer p = package();
    if (p.status != 200) return p;
    // With "badsum" a "0" turns into "1" and any other digit into "0", so "0a7" would become
    // "100": no digit keeps its value.
    std::string sum = sha256Hex(p.body);
    if (mode.mode == "badsum")
      for (char& c : sum) c = c == '0' ? '1' : '0';
    a.body += "\nsize=" + std::to_string(p.body.size()) + " sha256=" + sum;
    return a;
  }

  // content/package.zip as it is, else the folder content/package/ packed now.
  Answer package() const {
    const std::string zip = options.fixturesDir + "content/package.zip";
    std::error_code ec;
    if (std::filesystem::exists(zip, ec)) return fixture("content/package.zip");
    const std::string dir = options.fixturesDir + "content/package";
    if (!std::filesystem::is_directory(dir, ec))
      return Answer{500, "stand-in: neither content/package.zip nor content/package/ is in " +
                             options.fixturesDir + "\n"};
    Answer a;
    const std::string error = packFolderToMemory(dir, &a.body);
    if (!error.empty()) return Answer{500, "stand-in: cannot pack content/package/: " + error + "\n"};
    return a;
  }

  Answer page(const std::string& name) const {
    Answer a;
    a.type = "text/html";
    // The name is checked before it is put into a path. A bad name and a missing file get the same
    // 404.
    if (!isPageName(name) || !readFile(options.fixturesDir + "content/pages/" + name + ".html", a.body))
      return Answer{404, "stand-in: no such page\n"};
    return a;
  }

  // A missing fixture is a 500, which sets it apart from the 404 of an unknown route or page.
  Answer fixture(const std::string& name) const {
    Answer a;
    if (!readFile(options.fixturesDir + name, a.body))
      return Answer{500, "stand-in: the fixture " + name + " is missing in " + options.fixturesDir + "\n"};
    return a;
  }

  // The pointer leads into `routes` and stays valid because that vector no longer changes.
  const Route* routeNamed(const std::string& name) const {
    for (const Route& r : routes)
      if (r.name == name) return &r;
    return nullptr;
  }

  // For example, a POST to /V3/appdb/ with element=version finds "version"; with another element,
  // or none, it finds nothing and handle() answers 404.
  const Route* routeFor(const std::string& method, const std::string& path, const Pairs& query) const {
    for (const Route& r : routes)
      if (r.method == method && r.path == path &&
          (r.element.empty() || firstValue(query, "element") == r.element))
        return &r;
    return nullptr;
  }

  void log(const httplib::Request& req, const std::string& status, std::size_t length,
           const std::string& note) const {
    // Gives a line such as "standin: POST /reg/ 200 12". The query is left out, so a pass sent
    // there does not reach the log. Called without the lock, so several workers may be in
    // options.log at the same time.
    std::string line = "standin: " + req.method + " " + rawPath(req) + " " + status + " " +
                       std::to_string(length);
    if (!note.empty()) line += " " + note;
    if (options.log) {
      options.log(line);
    } else {
      line += "\n";
      std::fputs(line.c_str(), stderr);
      std::fflush(stderr);
    }
  }

  // Waits until `until` or a stop; false when stopping.
  bool pauseUntil(Clock::time_point until) const {
    // wait_until returns what the condition says at the end: true for a stop, false when the time
    // ran out. Other changes wake it too, but it goes back to waiting.
    std::unique_lock<std::mutex> lock(mutex);
    return !changed.wait_until(lock, until, [this] { return stopping; });
  }

  // A duplicate of the connection's descriptor, so that stop() can end an idle kept-alive
  // connection at once; the library's own descriptor number may be reused once it closes it,
  // ours stays valid until connectionEnded().
  void noteConnection(const httplib::Request& req) {
    // The worker keeps its connection for the whole job, so later requests on a kept-alive
    // connection find the descriptor already set.
    if (tConnection >= 0 || !req.ssl) return;
    std::lock_guard<std::mutex> lock(mutex);
    // stop() goes through `connections` once, under this lock; a descriptor added after that would
    // not be shut down by it.
    if (stopping) return;
    tConnection = ::dup(SSL_get_fd(req.ssl));
    if (tConnection >= 0) connections.insert(tConnection);
  }

  void connectionEnded() {
    if (tConnection < 0) return;
    // Erased and closed under one lock, so that stop() cannot shut down a number that was closed
    // here and given to something else since. The reset to -1 readies this thread for its next
    // connection.
    std::lock_guard<std::mutex> lock(mutex);
    connections.erase(tConnection);
    ::close(tConnection);
    tConnection = -1;
  }

  void handle(const httplib::Request& req, httplib::Response& res, const std::string& body) {
    noteConnection(req);
    // Matches "/_control" and what lies below it, but not "/_controls". Control requests are
    // neither recorded nor subject to a mode.
    if (req.path == "/_control" || req.path.rfind("/_control/", 0) == 0) {
      control(req, res, body);
      log(req, std::to_string(res.status), res.body.size(), "");
      return;
    }
    RecordedRequest record;
    record.method = req.method;
    record.path = req.path;
    record.query = maskPass(rawQuery(req));
    record.body = maskPass(body);
    record.fields = maskedPairs(body);
    record.queryFields = maskedPairs(rawQuery(req));
    // Reads the body as sent, since record.fields already holds *** for the pass. Only the first
    // "pass" in the body counts, one in the query does not, and an empty options.pass matches
    // nothing.
    for (const auto& [key, value] : decodePairs(body)) {
      if (key != "pass") continue;
      record.passOk = !options.pass.empty() && value == options.pass;
      break;
    }
    const Route* route = routeFor(req.method, req.path, record.queryFields);
    Mode mode;
    std::uint64_t generation = 0;
    {
      // The release number is noted in the same locked step that makes the request visible. If it
      // notes 3 and a release makes it 4 before deliver() starts to wait, the hold sees 4 != 3 and
      // ends at once, so no release is lost. A route without a set mode gets a default Mode.
      std::lock_guard<std::mutex> lock(mutex);
      records.push_back(record);
      if (route) {
        mode = modes[route->name];
        generation = releases[route->name];
      }
    }
    changed.notify_all();
    if (!route) {
      res.status = 404;
      res.set_content("stand-in: no such route\n", "text/plain");
      log(req, "404", res.body.size(), "");
      return;
    }
    deliver(*route, record, mode, generation, req, res);
  }

  void deliver(const Route& route, const RecordedRequest& record, const Mode& mode,
               std::uint64_t generation, const httplib::Request& req, httplib::Response& res) {
    if (mode.mode == "drop") {
      // Shut down, not closed: the library still owns the descriptor and closes it itself.
      if (req.ssl) ::shutdown(SSL_get_fd(req.ssl), SHUT_RDWR);
      // The peer cannot get this status any more, so the log shows "-" in its place.
      res.status = 500;
      log(req, "-", 0, "drop");
      return;
    }
    // The waits come first, so that the answer is what the route would say when it is sent.
    bool heldTooLong = false;
    if (mode.mode == "slow") {
      // A negative time counts as 0. A stop cuts the pause short, and the answer is then made at
      // once.
      pauseUntil(Clock::now() + std::chrono::milliseconds(std::clamp(mode.ms, 0, kLongestWaitMs)));
    } else if (mode.mode == "hold") {
      // The count goes up before the wait, which is what waitForHeld() looks for. Waiting gives up
      // the mutex, so other requests and the release itself get through. The lock ends with this
      // branch, before the answer is made, which may read files or pack a folder.
      std::unique_lock<std::mutex> lock(mutex);
      ++heldNow[route.name];
      changed.notify_all();
      heldTooLong = !changed.wait_for(lock, std::chrono::milliseconds(kLongestWaitMs),
                                      [&] { return stopping || releases[route.name] != generation; });
      --heldNow[route.name];
      changed.notify_all();
    }
    Answer answer;
    if (heldTooLong) {
      answer = Answer{504, "stand-in: held too long, nothing released it\n"};
    } else if (mode.mode == "status") {
      answer = Answer{mode.status, mode.body};
    } else if (mode.mode == "empty") {
      answer = Answer{200, ""};
    } else {
      answer = route.answer(*this, record, mode);
      // In the modes "slow", "hold", "trickle" and "broken" a body set with the mode replaces the
      // route's, while the route's status and type stay.
      const bool ownBody = mode.mode == "normal" || mode.mode == "nosum" || mode.mode == "badsum";
      if (!ownBody && !mode.body.empty()) answer.body = mode.body;
    }
    res.status = answer.status;
    if (mode.mode == "trickle" && !answer.body.empty()) {
      // Taken before the move, which leaves `answer` without its body.
      const std::size_t length = answer.body.size();
      trickle(res, std::move(answer), mode.bytesPerSecond);
      log(req, std::to_string(res.status), length, mode.mode);
    } else if (mode.mode == "broken") {
      // Shared, because the library calls the provider after this function has returned. A body of
      // 100 bytes is announced as 164, and only 100 are sent.
      auto body = std::make_shared<const std::string>(std::move(answer.body));
      res.set_content_provider(body->size() + kBrokenShortfall, answer.type,
                               [body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 if (offset == 0 && !body->empty()) sink.write(body->data(), body->size());
                                 return false;  // the rest never comes: the connection closes
                               });
      log(req, std::to_string(res.status), body->size(), mode.mode);
    } else {
      res.set_content(answer.body, answer.type);
      log(req, std::to_string(res.status), res.body.size(), mode.mode == "normal" ? "" : mode.mode);
    }
  }

  void trickle(httplib::Response& res, Answer answer, int bytesPerSecond) {
    // At 1000 bytes a second a piece is 50 bytes every 50000 microseconds; at 5 it is 1 byte every
    // 200000. A rate of 0 or less counts as 1, which also keeps the division valid.
    const long long rate = std::max(1, bytesPerSecond);
    const std::size_t piece = static_cast<std::size_t>(std::max(1LL, rate / kTricklePiecesPerSecond));
    const auto gap = std::chrono::microseconds(1000000LL * static_cast<long long>(piece) / rate);
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kLongestWaitMs);
    auto body = std::make_shared<const std::string>(std::move(answer.body));
    // The provider holds `this`, so the Impl has to outlive the workers; stop() joins them first.
    // The first piece goes without a wait, and a stop makes the provider return false, which ends
    // the answer unfinished.
    res.set_content_provider(
        body->size(), answer.type,
        [this, body, piece, gap, deadline](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
          if (offset > 0 && !pauseUntil(std::min(Clock::now() + gap, deadline))) return false;
          // Past the longest wait the rest goes at once.
          const std::size_t n = Clock::now() >= deadline ? length : std::min(length, piece);
          return sink.write(body->data() + offset, n);
        });
  }

  static void answerJson(httplib::Response& res, int status, const std::string& text) {
    res.status = status;
    res.set_content(text, "application/json");
  }

  static void refuse(httplib::Response& res, int status, const std::string& why) {
    res.status = status;
    res.set_content("stand-in: " + why + "\n", "text/plain");
  }

  void control(const httplib::Request& req, httplib::Response& res, const std::string& body);

  Options options;
  std::vector<Route> routes;
  std::vector<std::unique_ptr<Listener>> listeners;
  int port = 0;
  bool servesIpv6 = false;
  bool started = false;

  mutable std::mutex mutex;
  mutable std::condition_variable changed;  // anything below changed
  std::map<std::string, Mode> modes;
  std::map<std::string, std::uint64_t> releases;  // bumped by each release of a route
  std::map<std::string, std::size_t> heldNow;
  std::vector<RecordedRequest> records;
  std::set<int> connections;  // duplicates of the open connections' descriptors
  bool stopping = false;
  // Set by the Server constructor. Through it control() uses the same public methods, with their
  // checks and locks, as a caller in the process.
  Server* owner = nullptr;
};

void Server::Impl::control(const httplib::Request& req, httplib::Response& res,
                           const std::string& body) {
  const bool post = req.method == "POST";
  if (req.method == "GET" && req.path == "/_control/requests") {
    cJSON* array = cJSON_CreateArray();
    // requests() returns a copy, so the JSON is built without holding the lock.
    for (const RecordedRequest& r : owner->requests()) {
      cJSON* item = cJSON_CreateObject();
      cJSON_AddStringToObject(item, "method", r.method.c_str());
      cJSON_AddStringToObject(item, "path", r.path.c_str());
      cJSON_AddStringToObject(item, "query", r.query.c_str());
      cJSON_AddStringToObject(item, "body", r.body.c_str());
      cJSON_AddBoolToObject(item, "pass_ok", r.passOk);
      cJSON_AddItemToObject(item, "fields", pairsJson(r.fields));
      cJSON_AddItemToObject(item, "query_fields", pairsJson(r.queryFields));
      cJSON_AddItemToArray(array, item);
    }
    // The printed text is a separate allocation with its own free; deleting `array` frees all the
    // items added to it.
    char* text = cJSON_PrintUnformatted(array);
    answerJson(res, 200, text ? text : "[]");
    cJSON_free(text);
    cJSON_Delete(array);
    return;
  }
  if (post && req.path == "/_control/reset") {
    owner->reset();
    answerJson(res, 200, "{\"ok\":true}");
    return;
  }
  if (!post || (req.path != "/_control" && req.path != "/_control/release")) {
    refuse(res, 404, "no such control route");
    return;
  }
  // A parse error gives null, which is not an object, and cJSON_Delete accepts null.
  cJSON* json = cJSON_ParseWithLength(body.data(), body.size());
  if (!cJSON_IsObject(json)) {
    cJSON_Delete(json);
    refuse(res, 400, "the body is not a JSON object");
    return;
  }
  const std::string route = jsonText(json, "route");
  bool ok = routeNamed(route) != nullptr;
  if (ok && req.path == "/_control/release") {
    owner->release(route);
  } else if (ok) {
    // For example {"route":"page","mode":"status","status":503}. A missing "mode" becomes an empty
    // name, which setMode() refuses, so the reply is 400.
    Mode mode;
    mode.mode = jsonText(json, "mode");
    mode.status = jsonInt(json, "status", 200);
    mode.body = jsonText(json, "body");
    mode.ms = jsonInt(json, "ms", 0);
    mode.bytesPerSecond = jsonInt(json, "bytes_per_s", 0);
    ok = owner->setMode(route, mode);
  }
  cJSON_Delete(json);
  if (ok)
    answerJson(res, 200, "{\"ok\":true}");
  else
    refuse(res, 400, "unknown route, mode or status");
}

namespace {

// The library's thread pool, each connection's job followed by its clean-up.
class Workers : public httplib::TaskQueue {
 public:
  explicit Workers(Server::Impl& impl) : impl_(impl), pool_(kWorkers) {}
  // The clean-up has to run on the thread that ran the job, because tConnection is thread-local.
  void enqueue(std::function<void()> fn) override {
    pool_.enqueue([this, fn = std::move(fn)] {
      fn();
      impl_.connectionEnded();
    });
  }
  void shutdown() override { pool_.shutdown(); }

 private:
  Server::Impl& impl_;
  httplib::ThreadPool pool_;
};

}  // namespace

Server::Server(Options options) : impl_(std::make_unique<Impl>(std::move(options))) {
  impl_->owner = this;
}

Server::~Server() { stop(); }

// Fails with one line in `error`. Up to the bind a failure leaves `started` unset, so that start()
// can be called again, for instance once the certificates are there.
bool Server::start(std::string& error) {
  Impl& impl = *impl_;
  if (impl.started) {
    error = "the stand-in was started already";
    return false;
  }
  if (impl.options.port < 0 || impl.options.port > 65535) {
    error = "no such port: " + std::to_string(impl.options.port);
    return false;
  }
  const std::string cert = impl.options.certsDir + impl.options.certName + ".pem";
  const std::string key = impl.options.certsDir + impl.options.certName + "-key.pem";
  for (const std::string& path : {cert, key}) {
    if (!std::ifstream(path)) {
      error = "cannot read " + path + " (the build makes the certificates)";
      return false;
    }
  }

  // Makes a configured but unbound listener, or null when the certificate and key do not load.
  // Each address needs its own, so it is called once for IPv4 and once for IPv6.
  auto listener = [&]() {
    auto l = std::make_unique<Impl::Listener>();
    l->server = std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str());
    if (!l->server->is_valid()) return std::unique_ptr<Impl::Listener>();
    httplib::SSLServer& s = *l->server;
    // Not the library's SO_REUSEPORT: a second stand-in on a taken port must fail, not share it.
    s.set_socket_options([](socket_t sock) {
      int yes = 1;
      setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
    // Small answers go out at once, not after the peer's delayed acknowledgement (~40 ms).
    s.set_tcp_nodelay(true);
    // The library takes over the returned object and deletes it.
    s.new_task_queue = [&impl] { return new Workers(impl); };
    const auto plain = [&impl](const httplib::Request& req, httplib::Response& res) {
      impl.handle(req, res, std::string());
    };
    // Read the body ourselves: the library's own form parsing would refuse long bodies.
    const auto withBody = [&impl](const httplib::Request& req, httplib::Response& res,
                                  const httplib::ContentReader& reader) {
      std::string body;
      reader([&body](const char* data, std::size_t length) {
        body.append(data, length);
        return true;
      });
      impl.handle(req, res, body);
    };
    // The patterns match any path, so an unknown one also reaches handle(), where it is recorded
    // and answered with 404.
    s.Get(".*", plain);
    s.Options(".*", plain);
    s.Post(".*", withBody);
    s.Put(".*", withBody);
    s.Patch(".*", withBody);
    s.Delete(".*", withBody);
    return l;
  };

  auto launch = [&](std::unique_ptr<Impl::Listener> l) {
    // The thread keeps a plain pointer: `l` is moved into `listeners` below, but the Listener
    // itself stays where it is. It is stored even when it does not run, so that stop() can join
    // its thread.
    Impl::Listener* raw = l.get();
    raw->thread = std::thread([raw] {
      // The workers start from here and inherit this: a write to a closed connection then
      // fails instead of raising SIGPIPE in the process.
      sigset_t pipe;
      sigemptyset(&pipe);
      sigaddset(&pipe, SIGPIPE);
      pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
      raw->server->listen_after_bind();
      raw->finished = true;
    });
    // stop() only stops a server that runs: wait until it does.
    const Clock::time_point until = Clock::now() + std::chrono::seconds(5);
    while (!raw->server->is_running() && !raw->finished && Clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const bool running = raw->server->is_running();
    impl.listeners.push_back(std::move(l));
    return running;
  };

  auto v4 = listener();
  if (!v4) {
    error = "cannot load " + cert + " with " + key;
    return false;
  }
  // With port 0 the system picks a free one, and the IPv6 listener then tries the same number.
  int port = impl.options.port;
  if (port == 0)
    port = v4->server->bind_to_any_port("127.0.0.1");
  else if (!v4->server->bind_to_port("127.0.0.1", port))
    port = -1;
  if (port <= 0) {
    error = "cannot listen on 127.0.0.1:" + std::to_string(impl.options.port);
    return false;
  }
  impl.started = true;
  impl.port = port;
  if (!launch(std::move(v4))) {
    error = "the server on 127.0.0.1:" + std::to_string(port) + " did not start";
    stop();
    return false;
  }
  // IPv6 is optional: if it cannot be had, start() still succeeds and ipv6BaseUrl() returns an
  // empty string.
  if (impl.options.ipv6) {
    auto v6 = listener();
    if (v6 && v6->server->bind_to_port("::1", port)) impl.servesIpv6 = launch(std::move(v6));
  }
  return true;
}

int Server::port() const { return impl_->port; }

std::string Server::baseUrl() const { return "https://127.0.0.1:" + std::to_string(impl_->port); }

std::string Server::ipv6BaseUrl() const {
  return impl_->servesIpv6 ? "https://[::1]:" + std::to_string(impl_->port) : std::string();
}

void Server::stop() {
  Impl& impl = *impl_;
  {
    // The order matters. The flag and the notify end holds, pauses and trickles; without them the
    // joins could last as long as the longest wait. The joins run without the lock, because a
    // worker takes it in connectionEnded() and would otherwise block for good. A second call finds
    // no listeners left and does nothing more.
    std::lock_guard<std::mutex> lock(impl.mutex);
    impl.stopping = true;
    // Idle kept-alive connections would otherwise keep their workers until they time out.
    for (int fd : impl.connections) ::shutdown(fd, SHUT_RDWR);
  }
  impl.changed.notify_all();
  for (auto& l : impl.listeners) l->server->stop();
  for (auto& l : impl.listeners)
    if (l->thread.joinable()) l->thread.join();
  impl.listeners.clear();
  impl.servesIpv6 = false;
}

bool Server::setMode(const std::string& route, const Mode& mode) {
  const std::vector<std::string>& known = knownModes();
  // Needs no lock, as routes and mode names are fixed. The new mode applies to requests that
  // arrive from now on; one already being delivered keeps its copy.
  if (!impl_->routeNamed(route) || std::find(known.begin(), known.end(), mode.mode) == known.end())
    return false;
  if (mode.mode == "status" && (mode.status < 200 || mode.status > 599)) return false;
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->modes[route] = mode;
  return true;
}

void Server::release(const std::string& route) {
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // One step frees every request now held on the route, however many. A later request notes the
    // new number and is held afresh.
    ++impl_->releases[route];
  }
  impl_->changed.notify_all();
}

std::vector<RecordedRequest> Server::requests() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->records;
}

void Server::reset() {
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // `releases` is bumped and not cleared: a request that noted 0 would find 0 again and stay
    // held. `heldNow` is left alone because each held request takes itself off the count as it
    // leaves.
    impl_->modes.clear();
    impl_->records.clear();
    // Nothing stays held past a reset.
    for (const Impl::Route& r : impl_->routes) ++impl_->releases[r.name];
  }
  impl_->changed.notify_all();
}

std::size_t Server::held(const std::string& route) const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  // find() and not [], so that asking about a route adds no entry.
  const auto it = impl_->heldNow.find(route);
  return it == impl_->heldNow.end() ? 0 : it->second;
}

bool Server::waitForRequests(std::size_t count, int timeoutMs) const {
  std::unique_lock<std::mutex> lock(impl_->mutex);
  // Counts all records since the last reset, those that matched no route included. A negative
  // timeout counts as 0, which checks without waiting.
  return impl_->changed.wait_for(lock, std::chrono::milliseconds(std::clamp(timeoutMs, 0, kLongestWaitMs)),
                                 [&] { return impl_->records.size() >= count; });
}

bool Server::waitForHeld(const std::string& route, std::size_t count, int timeoutMs) const {
  std::unique_lock<std::mutex> lock(impl_->mutex);
  // Counts the requests held at this moment, not those held so far, so the number falls again as
  // they are released.
  return impl_->changed.wait_for(lock, std::chrono::milliseconds(std::clamp(timeoutMs, 0, kLongestWaitMs)),
                                 [&] {
                                   const auto it = impl_->heldNow.find(route);
                                   return it != impl_->heldNow.end() && it->second >= count;
                                 });
}

}  // namespace standin
