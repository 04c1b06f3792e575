// The contraction store's loader over arbitrary file bytes. Whatever "dbc.plist" holds,
// Home::readDb gives a consistent log (or moves the file aside) that the analysis can judge.
// The fast road for stores as saved loads exactly what the property-list reader loads, the
// reading texts read as the brace split and strtod read them, and what loads is written and
// read back to the same times.

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Plist.h"
#include "engine/io/TextReading.h"
#include "source/layout/KivoNode.h"
#include "source/timer/ContractionAnalysis.h"
#include "source/timer/Home.h"

using namespace engine;

namespace {

std::string scratch;

void removeScratch() {
  std::error_code ec;
  std::filesystem::remove_all(scratch, ec);
}

const std::string& setUp() {
  static const std::string path = [] {
    setLogSink([](const std::string&) {});
    char name[] = "/tmp/lumaret-readdb-fuzz-XXXXXX";
    if (!::mkdtemp(name)) __builtin_trap();
    scratch = name;
    std::atexit(removeScratch);
    FileUtils::instance().setWritablePath(scratch);
    return Home::dbPath();
  }();
  return path;
}

bool same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

void expectSame(const ContractionLog& a, const ContractionLog& b) {
  if (a.readings().size() != b.readings().size() || a.currentReading() != b.currentReading()) {
    __builtin_trap();
  }
  for (std::size_t i = 0; i < a.readings().size(); ++i) {
    const Reading& x = a.readings()[i];
    const Reading& y = b.readings()[i];
    if (!same(x.start, y.start) || !same(x.end, y.end) || x.ended != y.ended) __builtin_trap();
  }
}

void writeStore(const std::string& path, const uint8_t* data, size_t size) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) __builtin_trap();
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n <= 0) __builtin_trap();
    data += n;
    size -= size_t(n);
  }
  ::close(fd);
}

// Removes the files readDb moved aside, so that the folder does not fill up.
void clearMovedAside() {
  for (const auto& e : std::filesystem::directory_iterator(scratch)) {
    if (e.path().filename().string().rfind("dbc.plist.unreadable-", 0) == 0) {
      std::filesystem::remove(e.path());
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = setUp();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // Through the file, as a home screen loads it.
  writeStore(path, data, size);
  Home::readDb();
  const ContractionLog& loaded = Home::contractionLog();
  if (!Home::db() || loaded.inProgress() || loaded.currentReading() != int(loaded.readings().size())) {
    __builtin_trap();
  }
  const int64_t now = 1766397600;
  (void)analyseContractions(loaded.readings(), loaded.currentReading(), now);
  if (!loaded.readings().empty()) {
    const double last = loaded.readings().back().start;
    if (std::isfinite(last) && std::fabs(last) < 9e15) {
      (void)analyseContractions(loaded.readings(), loaded.currentReading(), int64_t(last));
    }
  }
  clearMovedAside();

  // The fast road agrees with the general reader wherever it is taken.
  RefPtr<PlistValue> root = parsePlist(data, size);
  const PlistDictionary* general = plistCast<PlistDictionary>(root.get());
  ContractionLog fast;
  RefPtr<PlistDictionary> fastDict;
  if (fast.loadCanonicalXml(bytes, fastDict)) {
    if (!general || !fastDict || !fastDict->equals(general)) __builtin_trap();
    ContractionLog slow;
    slow.loadDictionary(general);
    expectSame(fast, slow);
  }
  if (general) {
    ContractionLog slow;
    slow.loadDictionary(general);
    expectSame(slow, loaded);

    // Every text reads as the brace split and strtod read it.
    for (const auto& [key, value] : *general) {
      const PlistString* text = plistCast<PlistString>(value.get());
      if (!text) continue;
      std::vector<std::string> parts;
      const bool split = KivoNode::splitWithKivo(text->value(), parts) && parts.size() >= 2;
      double start = 0, end = 0;
      if (ContractionLog::parseReading(text->value(), start, end) != split) __builtin_trap();
      if (split && (!same(start, textToDouble(parts[0])) || !same(end, textToDouble(parts[1])))) {
        __builtin_trap();
      }
    }
  }

  // Written, what loaded reads back; written again, to the very same times.
  const std::string xml = loaded.toXml();
  if (xml != writePlistXml(loaded.toDictionary().get())) __builtin_trap();
  ContractionLog once, twice;
  RefPtr<PlistDictionary> d1, d2;
  if (!once.loadCanonicalXml(xml, d1)) __builtin_trap();
  if (once.readings().size() != loaded.readings().size()) __builtin_trap();
  if (!twice.loadCanonicalXml(once.toXml(), d2)) __builtin_trap();
  expectSame(once, twice);
  return 0;
}
