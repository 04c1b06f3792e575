// The answer assembly fed as libcurl's call-backs feed it: header lines one by one up to the
// blank line, then the body in pieces, then the end of the exchange. Whatever comes, the
// answer has a status and a body within the cap, or it failed with a reason and no body.
//
// Input: a byte choosing the cap, a byte of flags (bit 0: libcurl reports success; the rest:
// the size of the body's pieces), then the answer as it came over the wire.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/net/HttpClient.h"
#include "engine/net/ResponseAssembly.h"

namespace {
bool statusOk(long s) { return s == 0 || (s >= 100 && s <= 599); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const std::size_t cap = std::size_t(data[0]) * 16;
  const bool curlOk = data[1] & 1;
  const std::size_t piece = std::size_t(data[1] >> 1) + 1;
  std::string_view wire(reinterpret_cast<const char*>(data + 2), size - 2);

  engine::ResponseAssembly a(cap);
  // Header lines as libcurl hands them: each with its line end, the blank line included.
  bool inHeaders = true;
  while (inHeaders && !wire.empty()) {
    const std::size_t end = wire.find('\n');
    const std::string_view line = wire.substr(0, end == std::string_view::npos ? wire.size() : end + 1);
    wire.remove_prefix(line.size());
    if (!statusOk(engine::parseStatusLine(line))) __builtin_trap();
    a.headerLine(line);
    if (!statusOk(a.status())) __builtin_trap();
    inHeaders = !(line == "\r\n" || line == "\n");
  }
  // The body, until the assembly refuses a piece (libcurl then stops).
  while (!wire.empty()) {
    const std::string_view p = wire.substr(0, piece);
    wire.remove_prefix(p.size());
    const bool taken = a.bodyChunk(p);
    if (a.body().size() > cap) __builtin_trap();
    if (!taken) {
      if (!a.tooLong()) __builtin_trap();
      break;
    }
  }

  const engine::HttpResponse r = a.finish(curlOk, curlOk ? "" : "transfer failed somewhere");
  if (r.transferOk) {
    if (r.status < 100 || r.status > 599 || !r.error.empty() || r.body.size() > cap) __builtin_trap();
  } else if (r.error.empty() || !r.body.empty() || r.succeeded()) {
    __builtin_trap();
  }
  return 0;
}
