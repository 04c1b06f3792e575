#pragma once
// TrueType fonts for labels, opened with SDL_ttf (no window or video needed) and kept open
// for the whole run, one per (file, pixel size, outline width). SDL_ttf starts on the first
// open; the cache holds its own reference to it, so another user's TTF_Quit does not close
// these fonts.
//
// A font name is a file name found through the resolver (FileUtils' search paths unless a
// test injects another). When it is missing, the system's "DejaVu Sans" (found with
// fontconfig) stands in, with one log line per missing name; when that is missing too, the
// name gives no font (one log line) and labels using it measure as zero. Main thread only.
//
// A character the font has no glyph for (a "+" in an icon font, a letter a display font
// lacks) is measured and drawn with the stand-in at the same size, on the same baseline.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/text/TextRaster.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

// One open face at one pixel size. Owned by FontCache; do not keep it across a purge.
class Font {
 public:
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const std::string& path() const { return path_; }
  int pixelSize() const { return pixelSize_; }
  int outline() const { return outline_; }
  // Distance from one baseline to the next (TTF_FontLineSkip).
  int lineSkip() const { return lineSkip_; }
  // Height of one rendered line, ascent to descent, without the outline.
  int height() const { return height_; }
  // From the top of a line to its baseline.
  int ascent() const { return ascent_; }

  // Advance width of one line of UTF-8 (no "\n" in it), outline included; 0 when empty.
  int textWidth(const std::string& utf8) const;
  // Whether the font itself has a glyph for `codePoint`.
  bool provides(char32_t codePoint) const;
  // The stand-in for characters this font lacks (null: none, or this is the stand-in).
  const Font* fallback() const { return fallback_; }
  // The coverage of one line drawn with this font: height() + 2 * outline() rows, the glyphs'
  // origin `outline()` pixels right and down from the corner. Empty for an empty text.
  AlphaMask renderLine(const std::string& utf8) const;

 private:
  friend class FontCache;
  Font(TTF_Font* font, std::string path, int pixelSize, int outline);
  // A piece of a line drawn with one font.
  struct Run {
    std::string text;
    const Font* font;
  };
  // The line cut where the font that draws it changes; one run when this font has every glyph.
  std::vector<Run> runs(const std::string& utf8) const;
  int ownWidth(const std::string& utf8) const;
  AlphaMask ownLine(const std::string& utf8) const;

  TTF_Font* font_;
  const Font* fallback_ = nullptr;
  bool coversAscii_ = true;  // every printable ASCII character has a glyph
  int ascent_ = 0;
  std::string path_;
  int pixelSize_;
  int outline_;
  int lineSkip_;
  int height_;
};

class FontCache {
 public:
  static FontCache& instance();
  ~FontCache();

  // Font name -> full path, empty when not found.
  using Resolver = std::function<std::string(const std::string& fontName)>;
  // The path of the stand-in font, empty when the system has none.
  using FallbackFinder = std::function<std::string()>;

  // An empty function restores the default (FileUtils' search paths). Forgets resolved names.
  void setResolver(Resolver resolver);
  // An empty function restores the default (fontconfig's match for "DejaVu Sans").
  void setFallbackFinder(FallbackFinder finder);
  // Told, on every request, of a named font whose own file does not open (the name, and
  // "not found" or "unreadable"), whether or not the stand-in takes its place. Empty by default
  // (content checks set it); reset() empties it.
  using FailureSink = std::function<void(const std::string& fontName, const char* reason)>;
  void setFailureSink(FailureSink sink) { failureSink_ = std::move(sink); }

  // The font for `fontName` at `pixelSize`, stroked `outline` pixels wide when positive: the
  // named file, else the stand-in; null when neither opens or the size is not positive.
  Font* font(const std::string& fontName, int pixelSize, int outline = 0);

  // Closes every font and forgets resolutions and which names were reported missing.
  void purge();
  // purge() plus the default resolver and stand-in finder (tests start from here).
  void reset();
  std::size_t openFontCount() const { return fonts_.size(); }

  // The file fontconfig matches for `family` (the closest installed face); empty when none.
  static std::string findSystemFont(const std::string& family);

 private:
  FontCache();
  std::string resolve(const std::string& fontName);
  const std::string& fallbackPath();
  Font* open(const std::string& path, int pixelSize, int outline);

  Resolver resolver_;
  FallbackFinder finder_;
  FailureSink failureSink_;
  std::map<std::string, std::string> resolved_;  // names found, to their paths
  std::optional<std::string> fallback_;          // looked up once
  std::set<std::string> reportedNames_;
  std::set<std::string> unreadablePaths_;
  std::map<std::tuple<std::string, int, int>, std::unique_ptr<Font>> fonts_;  // by path
  // Names that opened their own file, looked up without building a key string.
  std::map<std::tuple<std::string, int, int>, Font*, std::less<>> byName_;
  bool ttfReady_ = false;
  bool ttfFailed_ = false;
};

}  // namespace engine
