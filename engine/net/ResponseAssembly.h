#pragma once
// Builds one answer from the pieces libcurl's call-backs hand over: the header lines (each
// with its line end, a status line opening every response of the exchange) and the body in
// chunks. Pure and bounded, so that it can be driven without a network.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

struct HttpResponse;

class ResponseAssembly {
 public:
  explicit ResponseAssembly(std::size_t maxBodyBytes) : maxBodyBytes_(maxBodyBytes) {}

  // A body piece of a 2xx response goes to `write` instead of memory (the cap still counts
  // it); `write` false means it could not be kept, and the exchange fails.
  using Sink = std::function<bool(std::string_view data)>;
  void sendSuccessBodyTo(Sink write) { sink_ = std::move(write); }

  // One header line. "HTTP/x[.y] NNN ..." starts a response (1xx interim answers and followed
  // redirects come before the last one); the status of the last is the answer's.
  void headerLine(std::string_view line);
  // One piece of the body; false when the answer would pass the cap or the sink refused it
  // (the transfer must stop).
  bool bodyChunk(std::string_view data);

  // NNN of the last status line, 0 while there was none or it did not read as one.
  long status() const { return status_; }
  // The last response's Content-Length, -1 when it gave none (or one that is not a number).
  long long declaredLength() const { return declaredLength_; }
  bool tooLong() const { return tooLong_; }
  bool writeFailed() const { return writeFailed_; }
  const std::string& body() const { return body_; }
  // Bytes of the last response's body taken so far, in memory or through the sink.
  std::uint64_t bodyBytes() const { return bodyBytes_; }

  // The answer once libcurl is done: `curlOk` false with its text when the exchange failed.
  // Without a status line, past the cap or with a refused piece, the exchange failed whatever
  // libcurl said.
  HttpResponse finish(bool curlOk, std::string curlError);

  static constexpr const char* kTooLong = "answer too long";
  static constexpr const char* kNoStatus = "no HTTP status in the answer";
  static constexpr const char* kCannotWrite = "cannot write the answer to its file";

 private:
  std::size_t maxBodyBytes_;
  long status_ = 0;
  long long declaredLength_ = -1;
  bool tooLong_ = false;
  bool writeFailed_ = false;
  std::uint64_t bodyBytes_ = 0;
  std::string body_;
  Sink sink_;
};

// NNN of a status line ("HTTP/1.1 200 OK", "HTTP/2 404"), 0 when it is not one: "HTTP/", a
// version of digits and at most one point, a space, three digits from 100 to 599, then the end
// or a space.
long parseStatusLine(std::string_view line);

}  // namespace engine
