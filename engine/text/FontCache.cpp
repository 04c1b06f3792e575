#include "engine/text/FontCache.h"

#include <SDL2/SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/text/TextLayout.h"

namespace engine {
namespace {
const char* const kFallbackFamily = "DejaVu Sans";
}  // namespace

// --- Font ---------------------------------------------------------------------------------------

Font::Font(TTF_Font* font, std::string path, int pixelSize, int outline)
    : font_(font),
      path_(std::move(path)),
      pixelSize_(pixelSize),
      outline_(outline),
      lineSkip_(TTF_FontLineSkip(font)),
      height_(TTF_FontHeight(font)) {
  ascent_ = TTF_FontAscent(font);
  // The loop ends at the first missing glyph, since coversAscii_ is part of its condition.
  for (char32_t c = 0x20; c < 0x7F && coversAscii_; ++c) coversAscii_ = provides(c);
}

Font::~Font() { TTF_CloseFont(font_); }

bool Font::provides(char32_t codePoint) const { return TTF_GlyphIsProvided32(font_, Uint32(codePoint)) != 0; }

namespace {
// The code point of the UTF-8 sequence at s[i] of `length` bytes; 0xFFFD when malformed.
char32_t codePointAt(const std::string& s, std::size_t i, std::size_t length) {
  // Each branch keeps the payload bits of the lead byte and six bits of each following byte. The
  // euro sign E2 82 AC gives 0x2000 | 0x80 | 0x2C = 0x20AC. The caller must pass a length that
  // stays inside the string.
  const auto b = [&](std::size_t k) { return char32_t(static_cast<unsigned char>(s[i + k])); };
  if (length == 1) return b(0) < 0x80 ? b(0) : 0xFFFD;
  if (length == 2) return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
  if (length == 3) return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
  return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
}
}  // namespace

std::vector<Font::Run> Font::runs(const std::string& utf8) const {
  std::vector<Run> out;
  // Most lines are plain ASCII in a text font: nothing to look up.
  bool ascii = true;
  for (char c : utf8) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (!fallback_ || (ascii && coversAscii_)) {
    out.push_back({utf8, this});
    return out;
  }
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t n = utf8SequenceLength(utf8, i);
    const char32_t cp = codePointAt(utf8, i, n);
    const bool own = cp < 0x20 || provides(cp) || !fallback_->provides(cp);
    const Font* f = own ? this : fallback_;
    if (out.empty() || out.back().font != f) out.push_back({std::string(), f});
    out.back().text.append(utf8, i, n);
    i += n;
  }
  return out;
}

int Font::ownWidth(const std::string& utf8) const {
  if (utf8.empty()) return 0;
  int w = 0, h = 0;
  if (TTF_SizeUTF8(font_, utf8.c_str(), &w, &h) != 0) return 0;
  return w;
}

int Font::textWidth(const std::string& utf8) const {
  if (utf8.empty()) return 0;
  const std::vector<Run> pieces = runs(utf8);
  // Runs are measured with ownWidth, not textWidth, so that a piece is not split again.
  if (pieces.size() == 1 && pieces[0].font == this) return ownWidth(utf8);
  int w = 0;
  for (const Run& r : pieces) w += r.font->ownWidth(r.text);
  return w;
}

AlphaMask Font::renderLine(const std::string& utf8) const {
  if (utf8.empty()) return {};
  const std::vector<Run> pieces = runs(utf8);
  if (pieces.size() == 1 && pieces[0].font == this) return ownLine(utf8);
  // Side by side on this font's baseline, in this font's line height.
  AlphaMask line(textWidth(utf8), height_ + 2 * outline_);
  int x = 0;
  for (const Run& r : pieces) {
    blitMax(line, r.font->ownLine(r.text), x, ascent_ - r.font->ascent_);
    x += r.font->ownWidth(r.text);
  }
  return line;
}

AlphaMask Font::ownLine(const std::string& utf8) const {
  if (utf8.empty()) return {};
  SDL_Surface* surface =
      TTF_RenderUTF8_Blended(font_, utf8.c_str(), SDL_Color{255, 255, 255, 255});
  if (!surface) return {};
  AlphaMask mask(surface->w, surface->h);
  const SDL_PixelFormat* format = surface->format;
  // Alpha is read as 32-bit pixels, so any other surface format skips the copy.
  if (!mask.empty() && format->BytesPerPixel == 4 && format->Amask != 0) {
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    const auto* bytes = static_cast<const uint8_t*>(surface->pixels);
    for (int y = 0; y < mask.height; ++y) {
      const auto* row =
          reinterpret_cast<const uint32_t*>(bytes + size_t(y) * size_t(surface->pitch));
      // Surface rows are pitch bytes apart, which can exceed width * 4, while mask rows are packed
      // with no gap.
      uint8_t* out = &mask.alpha[size_t(y) * size_t(mask.width)];
      for (int x = 0; x < mask.width; ++x) {
        // The text was rendered in white, so coverage sits in the alpha channel alone.
        out[x] = uint8_t((row[x] & format->Amask) >> format->Ashift);
      }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  }
  SDL_FreeSurface(surface);
  return mask;
}

// --- FontCache ----------------------------------------------------------------------------------

FontCache& FontCache::instance() {
  static FontCache cache;
  return cache;
}

FontCache::FontCache() = default;

// Closes the fonts; SDL_ttf itself stays up (its reference is never given back).
FontCache::~FontCache() { fonts_.clear(); }

void FontCache::setResolver(Resolver resolver) {
  resolver_ = std::move(resolver);
  // Both name caches depend on the resolver and are dropped. Open fonts are keyed by path, so they
  // can stay and be found again.
  resolved_.clear();
  byName_.clear();
}

void FontCache::setFallbackFinder(FallbackFinder finder) {
  finder_ = std::move(finder);
  fallback_.reset();
}

void FontCache::purge() {
  // byName_ holds plain pointers to fonts owned by fonts_, so the two must be emptied together.
  byName_.clear();
  fonts_.clear();
  resolved_.clear();
  fallback_.reset();
  reportedNames_.clear();
  unreadablePaths_.clear();
}

void FontCache::reset() {
  purge();
  resolver_ = nullptr;
  finder_ = nullptr;
  failureSink_ = nullptr;
}

std::string FontCache::resolve(const std::string& fontName) {
  if (auto it = resolved_.find(fontName); it != resolved_.end()) return it->second;
  // Misses are not remembered: search paths set later may still find the file.
  std::string path = resolver_ ? resolver_(fontName)
                               : FileUtils::instance().fullPathForFilename(fontName);
  if (!path.empty()) resolved_.emplace(fontName, path);
  return path;
}

const std::string& FontCache::fallbackPath() {
  // The optional tells "not looked up yet" from "looked up, none found"; an empty path is kept,
  // and the search is not repeated.
  if (!fallback_) fallback_ = finder_ ? finder_() : findSystemFont(kFallbackFamily);
  return *fallback_;
}

Font* FontCache::open(const std::string& path, int pixelSize, int outline) {
  auto key = std::make_tuple(path, pixelSize, outline);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second.get();
  // A file that failed once is refused at every size until purge, which avoids reopening it and
  // logging again on each request.
  if (path.empty() || unreadablePaths_.count(path)) return nullptr;
  if (!ttfReady_) {
    if (ttfFailed_) return nullptr;
    // Our own reference (SDL_ttf counts them): another user's TTF_Quit leaves our fonts open.
    if (TTF_Init() != 0) {
      // A failed start is remembered for good; purge does not clear this flag.
      ttfFailed_ = true;
      log("text: SDL_ttf did not start: %s", TTF_GetError());
      return nullptr;
    }
    ttfReady_ = true;
  }
  TTF_Font* ttf = TTF_OpenFont(path.c_str(), pixelSize);
  if (!ttf) {
    unreadablePaths_.insert(path);
    log("text: font file %s could not be opened: %s", path.c_str(), TTF_GetError());
    return nullptr;
  }
  if (outline > 0) TTF_SetFontOutline(ttf, outline);
  auto font = std::unique_ptr<Font>(new Font(ttf, path, pixelSize, outline));
  Font* result = font.get();
  fonts_.emplace(std::move(key), std::move(font));
  const std::string& standIn = fallbackPath();
  if (!standIn.empty() && standIn != path) result->fallback_ = open(standIn, pixelSize, outline);
  return result;
}

Font* FontCache::font(const std::string& fontName, int pixelSize, int outline) {
  if (pixelSize <= 0) return nullptr;
  if (outline < 0) outline = 0;
  if (auto it = byName_.find(std::forward_as_tuple(fontName, pixelSize, outline));
      it != byName_.end()) {
    return it->second;
  }
  std::string path = fontName.empty() ? std::string() : resolve(fontName);
  if (!path.empty()) {
    if (Font* f = open(path, pixelSize, outline)) {
      byName_.emplace(std::make_tuple(fontName, pixelSize, outline), f);
      return f;
    }
  }
  if (failureSink_ && !fontName.empty()) failureSink_(fontName, path.empty() ? "not found" : "unreadable");
  const std::string& fallback = fallbackPath();
  Font* f = open(fallback, pixelSize, outline);
  // insert reports true just the first time a name is added, which limits the log to one line per
  // name until purge.
  if (reportedNames_.insert(fontName).second) {
    if (f) {
      log("text: font %s not found, using %s", fontName.c_str(), fallback.c_str());
    } else {
      log("text: font %s not found and no system font to stand in; its text stays empty",
          fontName.c_str());
    }
  }
  return f;
}

// A private configuration, destroyed after the lookup: the process-wide one (FcInit) is never
// freed and the engine must not FcFini state that other code might share.
std::string FontCache::findSystemFont(const std::string& family) {
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return {};
  std::string path;
  if (FcPattern* pattern = FcPatternCreate()) {
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // fontconfig expects both substitutions to be applied to a pattern before FcFontMatch.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
      FcChar8* file = nullptr;
      if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
        // The string belongs to `match`, so it is copied before the pattern is destroyed.
        path = reinterpret_cast<const char*>(file);
      }
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
  }
  FcConfigDestroy(config);
  return path;
}

}  // namespace engine
