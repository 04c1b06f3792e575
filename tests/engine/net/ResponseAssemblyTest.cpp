// The answer built from the pieces libcurl's call-backs hand over, without a network.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/HttpClient.h"
#include "engine/net/ResponseAssembly.h"

namespace {

using engine::HttpResponse;
using engine::ResponseAssembly;

TEST(StatusLine, ReadsOnlyWellFormedLines) {
  struct Case {
    const char* line;
    long status;
  };
  const Case cases[] = {
      {"HTTP/1.1 200 OK\r\n", 200},   {"HTTP/2 404 \r\n", 404},       {"HTTP/1.0 503\r\n", 503},
      {"HTTP/2 100\n", 100},          {"HTTP/1.1 599 x", 599},        {"HTTP/1.1 20\r\n", 0},
      {"HTTP/1.1 2000\r\n", 0},       {"HTTP/1.1 099 Low\r\n", 0},    {"HTTP/1.1 600 High\r\n", 0},
      {"HTTP/ 200 OK\r\n", 0},        {"HTTP/1. 200\r\n", 0},         {"HTTP/1.1.1 200\r\n", 0},
      {"HTTP/x 200\r\n", 0},          {"ICY 200 OK\r\n", 0},          {"http/1.1 200 OK\r\n", 0},
      {"HTTP/1.1  200 OK\r\n", 0},    {"HTTP/1.1 2x0\r\n", 0},        {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(engine::parseStatusLine(c.line), c.status) << c.line;
}

// One exchange as libcurl would hand it over: header lines, then body pieces.
HttpResponse assemble(std::size_t cap, const std::vector<std::string>& headers,
                      const std::vector<std::string>& pieces, bool curlOk = true, std::string curlError = "") {
  ResponseAssembly a(cap);
  for (const std::string& h : headers) a.headerLine(h);
  for (const std::string& p : pieces)
    if (!a.bodyChunk(p)) break;  // libcurl stops at the first refused piece
  return a.finish(curlOk, std::move(curlError));
}

TEST(ResponseAssembly, TheLastResponseOfTheExchangeCounts) {
  struct Case {
    const char* name;
    std::vector<std::string> headers;
    long status;
  };
  const Case cases[] = {
      {"plain", {"HTTP/1.1 200 OK\r\n", "Content-Length: 2\r\n", "\r\n"}, 200},
      {"interim first", {"HTTP/1.1 100 Continue\r\n", "\r\n", "HTTP/1.1 201 Created\r\n", "\r\n"}, 201},
      {"followed redirect",
       {"HTTP/1.1 301 Moved\r\n", "Location: /b\r\n", "Content-Length: 99999999\r\n", "\r\n",
        "HTTP/1.1 404 Not Found\r\n", "\r\n"},
       404},
      {"bad last line", {"HTTP/1.1 200 OK\r\n", "\r\n", "HTTP/1.1 20\r\n", "\r\n"}, 0},
  };
  for (const Case& c : cases) {
    HttpResponse r = assemble(1 << 20, c.headers, {"ok"});
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.transferOk, c.status != 0) << c.name;
    EXPECT_EQ(r.body, c.status ? "ok" : "") << c.name;
    EXPECT_EQ(r.error, c.status ? "" : ResponseAssembly::kNoStatus) << c.name;
  }
}

TEST(ResponseAssembly, AnAnswerPastTheCapFails) {
  struct Case {
    const char* name;
    std::vector<std::string> headers;
    std::vector<std::string> pieces;
    bool ok;
  };
  const Case cases[] = {
      {"exactly the cap in pieces", {"HTTP/1.1 200 OK\r\n"}, {"abcd", "efgh"}, true},
      {"one byte more", {"HTTP/1.1 200 OK\r\n"}, {"abcd", "efgh", "i"}, false},
      {"one big piece", {"HTTP/1.1 200 OK\r\n"}, {"abcdefghi"}, false},
      {"declared at the cap", {"HTTP/1.1 200 OK\r\n", "content-length:  8 \r\n"}, {"abcdefgh"}, true},
      {"declared past the cap, nothing sent", {"HTTP/1.1 200 OK\r\n", "Content-Length: 9\r\n"}, {}, false},
      {"declared length not a number", {"HTTP/1.1 200 OK\r\n", "Content-Length: 9x\r\n"}, {"ab"}, true},
      {"declared length too long to read",
       {"HTTP/1.1 200 OK\r\n", "Content-Length: 99999999999999999999999\r\n"}, {"ab"}, true},
  };
  for (const Case& c : cases) {
    HttpResponse r = assemble(8, c.headers, c.pieces);
    EXPECT_EQ(r.transferOk, c.ok) << c.name;
    EXPECT_EQ(r.error, c.ok ? "" : ResponseAssembly::kTooLong) << c.name;
    EXPECT_LE(r.body.size(), 8u) << c.name;
    if (!c.ok) {
      EXPECT_EQ(r.body, "") << c.name;
    }
  }
}

TEST(ResponseAssembly, AFailedExchangeKeepsLibcurlsTextAndNoBody) {
  HttpResponse r = assemble(1 << 20, {"HTTP/1.1 200 OK\r\n", "Content-Length: 100\r\n"}, {"partial"}, false,
                            "transfer closed with 93 bytes remaining to read");
  EXPECT_FALSE(r.transferOk);
  EXPECT_FALSE(r.succeeded());
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "");
  EXPECT_EQ(r.error, "transfer closed with 93 bytes remaining to read");
  // Without a text of libcurl's there is still one.
  EXPECT_FALSE(assemble(16, {}, {}, false).error.empty());
}

// What a sink for a file was handed, and whether it takes the next piece.
struct FileSink {
  std::string written;
  int calls = 0;
  int refuseFrom = -1;  // the call that fails, -1 for none
  ResponseAssembly::Sink sink() {
    return [this](std::string_view data) {
      if (calls++ == refuseFrom) return false;
      written.append(data);
      return true;
    };
  }
};

TEST(ResponseAssembly, OnlyThe2xxBodyGoesToTheSink) {
  struct Step {
    bool header;
    std::string text;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::string toSink, body;
    long long declared;
  };
  const Case cases[] = {
      {"200", {{true, "HTTP/1.1 200 OK\r\n"}, {true, "Content-Length: 4\r\n"}, {false, "ab"}, {false, "cd"}},
       "abcd", "", 4},
      {"404", {{true, "HTTP/1.1 404 Not Found\r\n"}, {false, "gone"}}, "", "gone", -1},
      {"a redirect's body, then the answer",
       {{true, "HTTP/1.1 302 Found\r\n"}, {true, "Content-Length: 5\r\n"}, {false, "moved"},
        {true, "HTTP/1.1 200 OK\r\n"}, {false, "here"}},
       "here", "", -1},
  };
  for (const Case& c : cases) {
    FileSink file;
    ResponseAssembly a(1 << 20);
    a.sendSuccessBodyTo(file.sink());
    for (const Step& s : c.steps) {
      if (s.header) {
        a.headerLine(s.text);
      } else {
        EXPECT_TRUE(a.bodyChunk(s.text)) << c.name;
      }
    }
    HttpResponse r = a.finish(true, "");
    EXPECT_TRUE(r.transferOk) << c.name;
    EXPECT_EQ(file.written, c.toSink) << c.name;
    EXPECT_EQ(r.body, c.body) << c.name;
    EXPECT_EQ(r.bodyBytes, c.toSink.size() + c.body.size()) << c.name;
    EXPECT_EQ(r.declaredLength, c.declared) << c.name;
  }
}

TEST(ResponseAssembly, ARefusedPieceOrTheCapStopsTheSink) {
  struct Case {
    const char* name;
    std::size_t cap;
    int refuseFrom;
    std::string written;
    std::uint64_t bytes;
    const char* error;
  };
  const Case cases[] = {
      {"all taken", 1 << 20, -1, "abcdef", 6, ""},
      {"the second refused", 1 << 20, 1, "ab", 2, ResponseAssembly::kCannotWrite},
      {"the first refused", 1 << 20, 0, "", 0, ResponseAssembly::kCannotWrite},
      {"the cap counts what the sink took", 3, -1, "ab", 2, ResponseAssembly::kTooLong},
  };
  for (const Case& c : cases) {
    FileSink file;
    file.refuseFrom = c.refuseFrom;
    ResponseAssembly a(c.cap);
    a.sendSuccessBodyTo(file.sink());
    a.headerLine("HTTP/1.1 200 OK\r\n");
    bool stopped = false;
    for (const char* piece : {"ab", "cd", "ef"}) {
      if (!a.bodyChunk(piece)) {
        stopped = true;
        break;
      }
    }
    // libcurl may still hand over a piece it had; nothing more reaches the sink.
    const int calls = file.calls;
    if (stopped) {
      EXPECT_FALSE(a.bodyChunk("gh")) << c.name;
    }
    EXPECT_EQ(file.calls, calls) << c.name;
    HttpResponse r = a.finish(!stopped, stopped ? "Failure writing output to destination" : "");
    EXPECT_EQ(stopped, *c.error != 0) << c.name;
    EXPECT_EQ(r.transferOk, !stopped) << c.name;
    EXPECT_EQ(r.error, c.error) << c.name;
    EXPECT_EQ(file.written, c.written) << c.name;
    EXPECT_EQ(r.bodyBytes, c.bytes) << c.name;
    EXPECT_EQ(r.body, "") << c.name;
  }
}

TEST(HttpResponse, SucceedsOnlyWithATransferAndA2xxStatus) {
  struct Case {
    bool ok;
    long status;
    bool succeeded;
  };
  const Case cases[] = {{true, 200, true}, {true, 204, true}, {true, 299, true}, {true, 199, false},
                        {true, 300, false}, {true, 500, false}, {false, 200, false}, {false, 0, false}};
  for (const Case& c : cases) {
    HttpResponse r;
    r.transferOk = c.ok;
    r.status = c.status;
    EXPECT_EQ(r.succeeded(), c.succeeded) << c.ok << " " << c.status;
  }
}

TEST(HttpClient, LoggableUrlDropsWhatMayCarrySecrets) {
  struct Case {
    const char* url;
    const char* logged;
  };
  const Case cases[] = {
      {"https://host/reg/", "https://host/reg/"},
      {"https://host/reg/?pass=x&y=1", "https://host/reg/"},
      {"https://host/page#token", "https://host/page"},
      {"https://user:secret@host:8443/a?b", "https://host:8443/a"},
      {"https://host/a@b/c", "https://host/a@b/c"},
      {"https://user@host", "https://host"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(engine::HttpClient::loggableUrl(c.url), c.logged) << c.url;
}

}  // namespace
