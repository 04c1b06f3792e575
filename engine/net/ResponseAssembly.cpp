/*
 * Turns the header lines and body chunks of one exchange into a single HttpResponse. The latest
 * status line decides where the chunks after it go, to memory or to the sink, so a response's
 * header lines must come before its body. A new status line discards the previous response's
 * figures, but a raised failure flag stays up until finish(), which ranks those flags ahead of
 * libcurl's own verdict.
 */
#include "engine/net/ResponseAssembly.h"

#include "engine/net/HttpClient.h"

namespace engine {
namespace {
std::string_view withoutLineEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

// Only `text` is folded, so `prefix` must already be in lower case.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (lower(text[i]) != prefix[i]) return false;
  return true;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// -1 for anything but plain digits; more than 18 of them would not fit.
long long parseLength(std::string_view s) {
  if (s.empty() || s.size() > 18) return -1;
  long long v = 0;
  for (char c : s) {
    if (!isDigit(c)) return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}
}  // namespace

long parseStatusLine(std::string_view line) {
  line = withoutLineEnd(line);
  if (line.substr(0, 5) != "HTTP/") return 0;
  std::size_t i = 5;
  const std::size_t versionStart = i;
  bool point = false;
  for (; i < line.size() && line[i] != ' '; ++i) {
    if (line[i] == '.' && !point && i > versionStart) {
      point = true;
    } else if (!isDigit(line[i])) {
      return 0;
    }
  }
  // The last test leaves room for the space and three digits: "HTTP/2 404" has i = 6 and size 10,
  // which just fits.
  if (i == versionStart || line[i - 1] == '.' || i + 4 > line.size()) return 0;
  ++i;  // the space
  if (!isDigit(line[i]) || !isDigit(line[i + 1]) || !isDigit(line[i + 2])) return 0;
  if (i + 3 < line.size() && line[i + 3] != ' ') return 0;
  const long status = (line[i] - '0') * 100 + (line[i + 1] - '0') * 10 + (line[i + 2] - '0');
  return status >= 100 && status <= 599 ? status : 0;
}

void ResponseAssembly::headerLine(std::string_view line) {
  if (line.substr(0, 5) == "HTTP/") {
    // A new response of the exchange: what the one before said no longer counts.
    status_ = parseStatusLine(line);
    declaredLength_ = -1;
    body_.clear();
    bodyBytes_ = 0;
    return;
  }
  line = withoutLineEnd(line);
  if (startsWithNoCase(line, "content-length:")) declaredLength_ = parseLength(trimmed(line.substr(15)));
}

bool ResponseAssembly::bodyChunk(std::string_view data) {
  if (writeFailed_) return false;
  // bodyBytes_ never passes the cap, so the subtraction cannot wrap, as adding the sizes might.
  // With a cap of 10 and 8 bytes taken, 2 more pass and 3 are refused whole.
  if (tooLong_ || data.size() > maxBodyBytes_ - bodyBytes_) {
    tooLong_ = true;
    return false;
  }
  if (sink_ && status_ >= 200 && status_ < 300) {
    if (!sink_(data)) {
      writeFailed_ = true;
      return false;
    }
  } else {
    body_.append(data);
  }
  bodyBytes_ += data.size();
  return true;
}

HttpResponse ResponseAssembly::finish(bool curlOk, std::string curlError) {
  HttpResponse r;
  r.status = status_;
  r.bodyBytes = bodyBytes_;
  r.declaredLength = declaredLength_;
  // A declared length above the cap counts as too long even if no chunk was refused. The test for
  // >= 0 keeps -1 from turning into a huge unsigned number.
  if (tooLong_ || (declaredLength_ >= 0 && static_cast<unsigned long long>(declaredLength_) > maxBodyBytes_)) {
    r.error = kTooLong;
  } else if (writeFailed_) {
    r.error = kCannotWrite;
  } else if (!curlOk) {
    r.error = curlError.empty() ? std::string("transfer failed") : std::move(curlError);
  } else if (status_ == 0) {
    r.error = kNoStatus;
  } else {
    r.transferOk = true;
    r.body = std::move(body_);
  }
  // Drops the partial body of a failed exchange, which is not handed out; after a success it gives
  // the moved-from string a definite state.
  body_.clear();
  return r;
}

}  // namespace engine
