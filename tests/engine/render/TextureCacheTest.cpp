// Loading pictures into the texture cache.

#include <fstream>

#include "engine/io/FileUtils.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace engine {
namespace {

using rtest::RenderTest;

// Each test builds a texture in memory, writes it to the test's own folder as a picture file,
// loads that file through the shared cache and compares the two. Logged lines gather in logLines_,
// so a test clears them before a step whose logging it counts.
class TextureCacheTest : public RenderTest {
 protected:
  void TearDown() override {
    // Search paths set by a test live in a shared FileUtils instance, so they are reset here, or
    // they would decide what later tests find.
    FileUtils::reset();
    RenderTest::TearDown();
  }
  TextureCache& cache() { return TextureCache::instance(); }

  // Ties every channel to the pixel's place, so swapped rows, columns or channels change the
  // result. Red stays within a byte up to x = 6 (240) and green up to y = 4 (240); beyond that
  // they wrap around.
  static Texture* pattern(int w, int h) {
    return makeTexture(w, h, [](int x, int y) {
      return Color4B(uint8_t(x * 40), uint8_t(y * 60), uint8_t(x + y), uint8_t(255 - x * 10));
    });
  }
  void writeBytes(const std::string& name, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // next line reads them. Binary mode stops newline translation, and an existing file of that
    // name is replaced.
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
};

TEST_F(TextureCacheTest, PngDecodesToTheExactPixels) {
  Texture* original = pattern(5, 3);  // odd sizes, varying alpha
  std::string file = writePng("pattern.png", *original);
  Texture* loaded = cache().addImage(file);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->width(), 5);
  EXPECT_EQ(loaded->height(), 3);
  // Byte equality also rules out colours multiplied by alpha on the way: at x = 4 red is 160 and
  // alpha 215, which would come back as about 135.
  EXPECT_EQ(loaded->pixels(), original->pixels());
  EXPECT_EQ(loaded->name(), file);
}

TEST_F(TextureCacheTest, JpegDecodesToNearlyThePixels) {
  // Large flat blocks survive JPEG's compression almost unchanged.
  Texture* original = makeTexture(48, 32, [](int x, int y) {
    // Red top left, green top right, blue below. The borders at x = 24 and y = 16 are multiples of
    // JPEG's 8-pixel block size, so no block mixes two colours.
    return y < 16 ? (x < 24 ? Color4B(200, 30, 30, 255) : Color4B(30, 200, 30, 255))
                  : Color4B(30, 30, 200, 255);
  });
  ASSERT_TRUE(ImageLoader::saveJpeg(48, 32, original->pixels().data(), path("blocks.jpg")));
  Texture* loaded = cache().addImage(path("blocks.jpg"));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->size(), Size(48, 32));
  // One sample inside each colour: red, green, then blue, at least six pixels from a border.
  for (Vec2 p : {Vec2(6, 6), Vec2(40, 6), Vec2(24, 26)}) {
    Color4B want = original->pixel(int(p.x), int(p.y)), got = loaded->pixel(int(p.x), int(p.y));
    EXPECT_PRED2([](Color4B a, Color4B b) { return rtest::near(a, b, 12); }, got, want);
    // JPEG stores no alpha, so the loader has to fill in full opacity.
    EXPECT_EQ(got.a, 255);
  }
}

TEST_F(TextureCacheTest, OneTexturePerFullPath) {
  std::string file = writePng("a.png", *pattern(2, 2));
  // An empty result means "not found", so this resolver refuses even the full path it hands out
  // itself.
  cache().setResolver([&](const std::string& name) { return name == "a.png" ? file : std::string(); });
  Texture* first = cache().addImage("a.png");
  ASSERT_TRUE(first);
  EXPECT_EQ(cache().addImage("a.png"), first);
  EXPECT_EQ(cache().addImage(file), nullptr);  // the resolver knows only "a.png"
  cache().setResolver([](const std::string& name) { return name; });
  // The cache is keyed by what the resolver returns, not by the name asked for, so both names lead
  // to one entry.
  EXPECT_EQ(cache().addImage(file), first);  // same full path, same texture
  // The refused request above left no entry behind either.
  EXPECT_EQ(cache().count(), 1u);
  EXPECT_EQ(cache().textureForKey(file), first);
  EXPECT_TRUE(cache().contains(first));
}

TEST_F(TextureCacheTest, DefaultResolverUsesTheSearchPaths) {
  std::filesystem::create_directory(path("pics"));
  writePng("pics/found.png", *pattern(2, 2));
  FileUtils::instance().setSearchPaths({path("pics")});
  Texture* t = cache().addImage("found.png");
  ASSERT_TRUE(t);
  // Compares the files on disk rather than the strings, so a differently spelled path to the same
  // file passes.
  EXPECT_TRUE(std::filesystem::equivalent(t->name(), path("pics/found.png"))) << t->name();
  EXPECT_EQ(cache().addImage("found.png"), t);
}

struct BadFileCase {
  const char* name;
  const char* file;     // written under the test folder, unless null
  // Written as it stands, except that the word "truncated" stands for the first 40 bytes of a real
  // PNG.
  std::string bytes;
};

class BrokenPictures : public TextureCacheTest, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(BrokenPictures, GiveNullAndOneLogLine) {
  const BadFileCase& c = GetParam();
  std::string goodFile = writePng("good.png", *pattern(2, 2));
  // One good entry is in place first, so the count of 1 below shows both that nothing was added
  // and that nothing was lost.
  ASSERT_TRUE(cache().addImage(goodFile));
  std::string target = path("missing.png");
  // With no file given, the target stays a path that nobody has written.
  if (c.file) {
    target = path(c.file);
    std::string bytes = c.bytes;
    if (bytes == "truncated") {
      std::vector<uint8_t> png;
      ASSERT_TRUE(ImageLoader::readFile(goodFile, png));
      // The 8-byte PNG signature and the 25-byte header chunk fill 33 bytes, so the cut falls 7
      // bytes into the next chunk.
      bytes.assign(png.begin(), png.begin() + 40);
    }
    writeBytes(c.file, bytes);
  }
  // Only lines from the failing load may count.
  logLines_.clear();
  EXPECT_EQ(cache().addImage(target), nullptr);
  ASSERT_EQ(logLines_.size(), 1u);
  EXPECT_NE(logLines_[0].find("TextureCache"), std::string::npos);
  EXPECT_EQ(cache().count(), 1u);  // the cache is as it was
  // Asking again fails again: nothing broken is cached.
  EXPECT_EQ(cache().addImage(target), nullptr);
}

// The fake JPEG is 11 bytes long, four escaped ones and the seven letters of "garbage"; the last
// escape ends there because g is not a hex digit. The case names become part of the test names, so
// they must be unique and purely alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenPictures,
    ::testing::Values(BadFileCase{"missing", nullptr, ""},
                      BadFileCase{"notAPicture", "text.png", "hello, this is not a picture"},
                      BadFileCase{"empty", "empty.png", ""},
                      BadFileCase{"truncatedPng", "cut.png", "truncated"},
                      BadFileCase{"fakeJpegHeader", "fake.jpg", std::string("\xff\xd8\xff\xe0garbage", 11)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextureCacheTest, APngIsDecodedOnlyWhenItsPixelsAreFirstNeeded) {
  Texture* original = pattern(5, 3);
  Texture* loaded = cache().addImage(writePng("later.png", *original));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->size(), Size(5, 3)) << "the size is known at once";
  // This has to come before the first pixel() or pixels() call, as either one triggers the
  // decoding.
  EXPECT_FALSE(loaded->hasPixels());
  EXPECT_EQ(loaded->pixel(4, 2), original->pixel(4, 2));
  EXPECT_TRUE(loaded->hasPixels());
  EXPECT_EQ(loaded->pixels(), original->pixels());

  Texture* other = cache().addImage(writePng("other.png", *pattern(2, 2)));
  Texture* third = cache().addImage(writePng("third.png", *pattern(3, 2)));
  // The first picture was decoded through pixel() above, so just the two new ones are waiting.
  EXPECT_EQ(cache().decodePending(), 2u);
  EXPECT_TRUE(other->hasPixels() && third->hasPixels());
  EXPECT_EQ(cache().decodePending(), 0u);
  EXPECT_TRUE(logLines_.empty());
}

TEST_F(TextureCacheTest, ADeferredPictureThatWillNotDecodeIsBlankToldAndLoggedOnce) {
  std::vector<uint8_t> good;
  ASSERT_TRUE(ImageLoader::readFile(writePng("good.png", *pattern(4, 4)), good));
  // The pixel data is damaged but the file's structure is not, so addImage accepts it and the
  // failure shows up only at decoding.
  const std::vector<uint8_t> broken = rtest::pngWithBrokenPixels(good);
  writeBytes("broken.png", std::string(broken.begin(), broken.end()));
  std::vector<std::string> told;
  // The sink refers to the local list, so it is taken out again at the end of the test.
  cache().setFailureSink([&](const std::string& file, const char* reason) { told.push_back(file + ": " + reason); });

  Texture* t = cache().addImage(path("broken.png"));
  ASSERT_TRUE(t) << "its structure is sound: its decoding waits";
  EXPECT_TRUE(told.empty());
  // A picture that fails to decode still counts as handled; it does not stay pending.
  EXPECT_EQ(cache().decodePending(), 1u);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], path("broken.png") + ": not a PNG or JPEG picture");
  ASSERT_EQ(logLines_.size(), 1u);
  EXPECT_NE(logLines_[0].find("not a PNG or JPEG picture"), std::string::npos);
  // 4 by 4 pixels of 4 bytes each, 64 zeros. Reading them must not start a second attempt, which
  // the log count after it confirms.
  EXPECT_EQ(t->pixels(), std::vector<uint8_t>(4 * 4 * 4, 0)) << "transparent, at its claimed size";
  EXPECT_EQ(logLines_.size(), 1u) << "decoded once";

  // Asking for it again tells again (each screen that shows it hears of it); once it leaves
  // the cache a fixed file loads anew.
  EXPECT_EQ(cache().addImage(path("broken.png")), t);
  EXPECT_EQ(told.size(), 2u);
  // Without the removal, addImage would go on returning the blank texture, whatever the file now
  // holds.
  cache().removeTexture(t);
  writeBytes("broken.png", std::string(good.begin(), good.end()));
  Texture* fixed = cache().addImage(path("broken.png"));
  ASSERT_TRUE(fixed);
  EXPECT_EQ(fixed->pixel(1, 1), pattern(4, 4)->pixel(1, 1));
  EXPECT_EQ(told.size(), 2u);
  cache().setFailureSink(nullptr);
}

TEST_F(TextureCacheTest, RemoveUnusedKeepsTexturesHeldElsewhere) {
  RefPtr<Texture> held = cache().addImage(writePng("held.png", *pattern(2, 2)));
  Texture* loose = cache().addImage(writePng("loose.png", *pattern(3, 3)));
  ASSERT_TRUE(held && loose);
  // Releases waiting in the pool are carried out first, leaving the cache as the only holder of
  // the loose texture.
  AutoreleasePool::current().drain();
  cache().removeUnused();
  EXPECT_EQ(cache().count(), 1u);
  EXPECT_TRUE(cache().contains(held.get()));
  // Looked up by path, since the loose pointer may no longer be used.
  EXPECT_EQ(cache().textureForKey(path("loose.png")), nullptr);

  cache().removeAll();
  EXPECT_EQ(cache().count(), 0u);
  EXPECT_EQ(held->width(), 2);  // still alive for its holder
  // Loading again after removal gives a fresh texture.
  Texture* again = cache().addImage(path("held.png"));
  // The old texture is still alive through held, so its address cannot have been reused and
  // differing pointers prove a new object.
  EXPECT_NE(again, held.get());
}

TEST_F(TextureCacheTest, ReloadAllRefreshesPixelsInPlace) {
  std::string file = writePng("r.png", *solidTexture(4, 4, Color4B(255, 0, 0, 255)));
  std::string other = writePng("s.png", *solidTexture(4, 4, Color4B(0, 0, 255, 255)));
  Texture* t = cache().addImage(file);
  Texture* s = cache().addImage(other);
  ASSERT_TRUE(t && s);
  uint64_t version = t->version();

  writePng("r.png", *solidTexture(4, 4, Color4B(0, 255, 0, 255)));
  writePng("s.png", *solidTexture(8, 8, Color4B(0, 255, 0, 255)));  // changed size
  logLines_.clear();
  // The result counts refreshed textures: r.png kept its size and is taken over, s.png grew from
  // 4x4 to 8x8 and is refused with a log line, keeping its blue pixels.
  EXPECT_EQ(cache().reloadAll(), 1u);
  EXPECT_EQ(cache().addImage(file), t);
  EXPECT_EQ(t->pixel(1, 1), Color4B(0, 255, 0, 255));
  // The version rises because the texture object stays the same; the pointer alone would not
  // reveal new pixels.
  EXPECT_GT(t->version(), version);
  EXPECT_EQ(s->pixel(1, 1), Color4B(0, 0, 255, 255));
  EXPECT_EQ(logLines_.size(), 1u);

  std::filesystem::remove(file);
  logLines_.clear();
  // Now r.png is gone and s.png still has the wrong size, so neither reloads, and both keep the
  // pixels they had.
  EXPECT_EQ(cache().reloadAll(), 0u);
  EXPECT_EQ(t->pixel(1, 1), Color4B(0, 255, 0, 255));
  EXPECT_EQ(logLines_.size(), 2u);  // one per texture that could not reload
}

}  // namespace
}  // namespace engine
