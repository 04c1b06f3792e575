#pragma once
// The process's HTTPS client, on libcurl's multi interface driven by one worker thread: the
// exchanges (name look-up, TLS handshake, transfer) never hold up a frame. Answers and progress
// wait on the worker until the main thread collects them with deliver(), which the director's
// frame calls, so every call-back runs on the main thread at frame time. A body bound for a
// file is written there by the worker as it arrives.
//
// Only https, peer and host always verified (against caFile(), or the system's bundle). Log
// lines name the method, the address without its query, the status and the length; never a
// body or a header value.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct HttpRequest {
  enum class Method { Get, Post };
  Method method = Method::Get;
  std::string url;                   // https only; anything else fails at once (transfer not ok)
  std::vector<std::string> headers;  // "Name: value"
  std::string body;                  // POST body, sent as is
  int tag = 0;                       // free for the caller
  // totalTimeoutMs 0: no cap on the whole exchange (a download may take what it takes).
  long connectTimeoutMs = 10000, totalTimeoutMs = 30000;
  // Both above 0: the exchange fails (not ok, libcurl's "too slow") once it has gone slower
  // than lowSpeedBytesPerSecond for lowSpeedSeconds on end, the wait for the answer included.
  long lowSpeedBytesPerSecond = 0, lowSpeedSeconds = 0;
  long dnsCacheSeconds = 60;
  // A longer answer fails (transfer not ok, "answer too long"); also when it goes to a file.
  std::size_t maxBodyBytes = 1 << 20;
  // Non-empty: a 2xx answer's body is streamed into this file as it arrives (made 0600 or
  // truncated, never through a symlink), not into `body`, and fsynced and closed at the end;
  // it holds a part while the exchange goes on, so give a temporary name and rename it.
  // The file is removed (a regular file only) when the exchange fails, is cancelled or reset,
  // or the answer is not 2xx; that answer's body goes to `body` as without a file. A file that
  // cannot be written fails the exchange with "cannot write the answer to its file". A
  // cancelled or reset exchange's file is gone before anything sent later starts (a reset
  // outside a call-back: when reset() returns); one cancelled before it went out is untouched.
  std::string outputFile;
  bool wantProgress = false;
};

struct HttpResponse {
  // The exchange completed (any HTTP status); not when cut short of its Content-Length.
  bool transferOk = false;
  long status = 0;          // HTTP status, 0 without one
  std::string body;         // empty when written to outputFile
  std::string error;        // libcurl's text (or ours) when !transferOk
  // Bytes of the last response's body that arrived, also when they went to the file or the
  // exchange failed on the way.
  std::uint64_t bodyBytes = 0;
  long long declaredLength = -1;  // its Content-Length, -1 without one
  bool succeeded() const { return transferOk && status >= 200 && status < 300; }
};

class HttpClient {
 public:
  static HttpClient& shared();  // one per process; curl_global_init once
  // The shared client if anything made it, else null: lets the frame skip it for free.
  static HttpClient* existing();

  using Id = std::uint64_t;  // 0 = refused (no call-back will come)
  using AnswerFn = std::function<void(const HttpResponse&)>;
  using ProgressFn = std::function<void(std::int64_t now, std::int64_t total)>;  // total 0 when unknown

  // The answer comes exactly once, from a later deliver(), unless cancelled first. Progress
  // (when the request wants it) comes at most once per deliver(), the latest figures.
  Id send(HttpRequest request, AnswerFn answer, ProgressFn progress = {});
  // No call-back after this returns; the call-backs (and what they hold) are let go at once.
  void cancel(Id id);
  void setCaFile(const std::string& path);  // "" = the system's bundle; for later sends
  const std::string& caFile() const;
  // Anything queued, in flight or answered but not yet delivered (cancelled ones are not).
  bool busy() const;
  // Answers or progress wait for deliver().
  bool ready() const;
  // Blocks until ready() or `deadline`; returns ready().
  bool waitUntilReady(std::chrono::steady_clock::time_point deadline) const;
  // Runs the waiting call-backs on the calling (main) thread.
  void deliver();
  // Cancels everything, no call-backs; returns once the worker has let go of every exchange.
  void reset();
  // True when it could not set itself up (libcurl's init failed): send() then returns 0.
  bool failed() const;

  // `url` without user name, pass, query and fragment, for log lines.
  static std::string loggableUrl(std::string_view url);

  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

 private:
  HttpClient();
  ~HttpClient();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
