// The sound helpers on the recording sound engine, the strings-file reading, the language codes
// and the random numbers of the animations.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/RecordingSoundEngine.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/platform/Device.h"
#include "source/shell/Application.h"
#include "source/shell/Localization.h"

namespace {

using Op = engine::RecordingSoundEngine::Op;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// A fresh folder under /tmp, removed with everything in it at the end.
class ScratchDir {
 public:
  // mkdtemp overwrites the six X in place, so the name must be a writable array and not a pointer
  // to a literal. The check is an EXPECT because the ASSERT macros return from the function, which
  // a constructor cannot do with a value. The slash added at the end lets operator/ join names by
  // plain concatenation.
  ScratchDir() {
    char name[] = "/tmp/lumaret-shell-XXXXXX";
    const char* made = ::mkdtemp(name);
    EXPECT_NE(made, nullptr);
    path_ = std::string(made ? made : "/tmp/lumaret-shell-failed") + "/";
  }
  // The overload with an error code keeps a failed removal from throwing, since an exception
  // leaving a destructor ends the process.
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  // A copy would remove the folder in its own destructor while the first object still uses it.
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  std::string operator/(const std::string& name) const { return path_ + name; }

 private:
  std::string path_;
};

// Every test starts with no strings table, no settings file, no spoken sound, a resource folder
// of its own and the recording sound engine.
class SoundLocaleTest : public ::testing::Test {
 protected:
  // The singletons are reset before they are configured, otherwise the reset would drop the new
  // paths. The locale is fixed at en_US so that a lookup reads Localized_en whatever machine runs
  // the test. The strings table outlives a single test, so it is cleared here as well as in
  // TearDown.
  void SetUp() override {
    engine::FileUtils::reset();
    engine::UserDefault::reset();
    engine::FileUtils::instance().setWritablePath(tmp / "data");
    std::filesystem::create_directories(tmp / "res");
    engine::FileUtils::instance().setSearchPaths({tmp / "res/"});
    engine::Device::setLocale("en_US");
    engine::SoundEngine::setShared(&sound);
    engine::setLogSink([this](const std::string& line) { logLines.push_back(line); });
    Application::resetState();
    resetLocalizedStrings();
  }
  // The log sink captures this fixture and the shared engine pointer refers to one of its members.
  // Both are detached here, before the members are destroyed, so that nothing outside keeps a
  // dangling reference.
  void TearDown() override {
    resetLocalizedStrings();
    Application::resetState();
    engine::setLogSink({});
    engine::SoundEngine::setShared(nullptr);
    engine::Device::reset();
    engine::UserDefault::reset();
    engine::FileUtils::reset();
  }
  // Truncating makes a second write to the same name replace the first, which the tests on reading
  // again depend on. The stream closes on return, so the text is on disk before the next lookup.
  void writeResource(const std::string& name, const std::string& text) {
    std::ofstream out(tmp / ("res/" + name), std::ios::binary | std::ios::trunc);
    out << text;
  }
  static engine::UserDefault& settings() { return engine::UserDefault::instance(); }

  ScratchDir tmp;
  engine::RecordingSoundEngine sound;
  std::vector<std::string> logLines;
};

// --- strings-file lines ---------------------------------------------------------------------

struct LineCase {
  const char* line;
  std::optional<std::pair<std::string, std::string>> pair;  // nullopt: the line is skipped
};

// The cases pin the order of the steps. The key is what stands before the first "=", less its last
// character, then without outer blanks and quotes: "key=value" gives "ke", while the quoted
// "tight" loses only its closing quote. A value loses outer blanks, then all closing semicolons,
// then all outer quotes. A line holding "//" is skipped even when the slashes are inside the
// value, as in the url case.
TEST(StringsFileTest, EachLineGivesItsPairOrNothing) {
  // In the raw literals \n is two characters, a backslash and an n, which the parser turns into
  // one line break. A doubled backslash is not an escape of its own: in the "slash" case the first
  // one stays and the second joins the n.
  const LineCase cases[] = {
      {R"("start" = "Start\nnow";)", {{"start", "Start\nnow"}}},
      {"start = Start;", {{"start", "Start"}}},
      {"\t \"tabs\"\t=\t\"value\";\t ", {{"tabs", "value"}}},
      {R"("tight"="value")", {{"tight", "value"}}},
      // The character just before "=" is never part of the key.
      {"key=value", {{"ke", "value"}}},
      {"k=v", {{"", "v"}}},
      {" =v", {{"", "v"}}},
      {"=value", std::nullopt},
      {"=", std::nullopt},
      {"no equals sign here", std::nullopt},
      {"", std::nullopt},
      {R"("url" = "http://example.org";)", std::nullopt},
      {R"("a" = "b"; // note)", std::nullopt},
      {"/* block */", std::nullopt},
      {"*/", std::nullopt},
      {"/*", std::nullopt},
      {R"("eq" = "a=b";)", {{"eq", "a=b"}}},
      {R"("semi" = "a;b";;;)", {{"semi", "a;b"}}},
      {R"("quotes" = ""inner"";)", {{"quotes", "inner"}}},
      {R"(""double"" = x)", {{"double", "x"}}},
      {R"("empty" = ;)", {{"empty", ""}}},
      {R"("empty2" = "";)", {{"empty2", ""}}},
      // Trailing blanks after the ";" stop the quote removal: blanks are trimmed first.
      {"\"late\" = \"v\" ;", {{"late", "v\" "}}},
      {R"("lines" = "a\nb\nc";)", {{"lines", "a\nb\nc"}}},
      {R"("slash" = "a\\nb";)", {{"slash", "a\\\nb"}}},
      {R"("bare" = "ends with \";)", {{"bare", "ends with \\"}}},
      {"\"inner space\" = \"  kept  \";", {{"inner space", "  kept  "}}},
      {"\"utf8\" = \"D\xC3\xA9marrer\";", {{"utf8", "D\xC3\xA9marrer"}}},
  };
  for (const LineCase& c : cases) {
    // A skipped line must give an empty list, not a pair of empty strings, so "=value" and "k=v"
    // remain distinguishable.
    Pairs expected;
    if (c.pair) expected.push_back(*c.pair);
    EXPECT_EQ(parseStringsFile(c.line), expected) << "line: " << c.line;
  }
}

// The parser does not merge equal keys; which of them wins is left to the lookup. The last entry
// has no line break after it and must still be returned.
TEST(StringsFileTest, AWholeFileKeepsOrderAndDuplicates) {
  const std::string text =
      "/* Start screen */\n"
      "\"start\" = \"Start\";\n"
      "\n"
      "\"start\" = \"Again\";\n"
      "\"stop\" = \"Stop\";";  // no line break at the end
  // Pairs are compared in file order. The check after this one passes its length, 10, because a
  // view built from a bare literal would end at the NUL.
  EXPECT_EQ(parseStringsFile(text),
            (Pairs{{"start", "Start"}, {"start", "Again"}, {"stop", "Stop"}}));
  // A NUL byte is only a character of the line.
  EXPECT_EQ(parseStringsFile(std::string_view("\"a\0b\" = c\n", 10)),
            (Pairs{{std::string("a\0b", 3), "c"}}));
}

// --- localised texts ------------------------------------------------------------------------

TEST_F(SoundLocaleTest, MissingFilesOrKeysGiveTheKeyBack) {
  EXPECT_EQ(localizedString("start", "the start button"), "start");
  EXPECT_FALSE(logLines.empty()) << "the failed read logs";

  // The failed read above left no table behind, so the next lookup finds this new file without a
  // reset.
  writeResource("Localized_en", "\"start\" = \"Start\";\n");
  EXPECT_EQ(localizedString("missing key", ""), "missing key");
  EXPECT_EQ(localizedString("start", ""), "Start");
  EXPECT_EQ(localizedString("", ""), "");
}

// One file is chosen as a whole, and English is used when the file for the language is absent, not
// when a single key is. The accented word is written as UTF-8 bytes and must come back unchanged.
TEST_F(SoundLocaleTest, TheDeviceLanguageFileWinsAndEnglishIsTheFallback) {
  writeResource("Localized_en", "\"start\" = \"Start\";\n\"stop\" = \"Stop\";\n");
  writeResource("Localized_fr", "\"start\" = \"D\xC3\xA9marrer\";\n");

  engine::Device::setLocale("fr_FR.UTF-8");
  EXPECT_EQ(localizedString("start", ""), "D\xC3\xA9marrer");
  // The French file is the table now: the English entries do not fill its gaps.
  EXPECT_EQ(localizedString("stop", ""), "stop");

  // A filled table is not read again, so it has to be dropped before the new locale can select
  // another file.
  resetLocalizedStrings();
  engine::Device::setLocale("de_DE");  // no German file
  EXPECT_EQ(localizedString("stop", ""), "Stop");

  resetLocalizedStrings();
  engine::Device::setLocale("pl_PL");  // reads as English
  // This file exists to show that it is not read: if Polish selected it, the lookup would give
  // "Zatrzymaj" instead of "Stop".
  writeResource("Localized_pl", "\"stop\" = \"Zatrzymaj\";\n");
  EXPECT_EQ(localizedString("stop", ""), "Stop");
}

// A table without entries counts as not loaded, so the second lookup reads the file again. Once
// there is an entry, later changes on disk are no longer seen.
TEST_F(SoundLocaleTest, AFileWithoutUsableLinesIsReadAgainLaterAndAFullTableIsKept) {
  // Each line fails for its own reason: a "//", no "=" at all, and nothing in front of the "=".
  writeResource("Localized_en", "// only a comment\nno pair here\n=skipped\n");
  EXPECT_EQ(localizedString("start", ""), "start");

  writeResource("Localized_en", "\"start\" = \"Start\";\n");
  EXPECT_EQ(localizedString("start", ""), "Start");

  writeResource("Localized_en", "\"start\" = \"Changed\";\n");
  EXPECT_EQ(localizedString("start", ""), "Start") << "the table lives as long as the process";
}

// The call that reads the file and the later calls search differently: the first ends with the
// last match, the others stop at the first one. The order of the two checks matters, because any
// earlier lookup in this test would already have filled the table and "second" would not appear.
TEST_F(SoundLocaleTest, ADuplicateKeyGivesItsLastValueOnTheReadingCallThenItsFirst) {
  writeResource("Localized_en", "\"k\" = \"first\";\n\"k\" = \"second\";\n\"other\" = o;\n");
  EXPECT_EQ(localizedString("k", ""), "second");
  EXPECT_EQ(localizedString("k", ""), "first");
}

// The part before "_" or "-" decides, and unknown or empty locales give "en". Korean and Japanese
// map to "kr" and "jp", not to the ISO codes "ko" and "ja", so resource files must carry those
// names.
TEST_F(SoundLocaleTest, LanguageCodes) {
  const std::pair<const char*, const char*> cases[] = {
      {"en_US", "en"}, {"zh_CN", "zh"},       {"fr_FR.UTF-8", "fr"}, {"it", "it"},
      {"de-AT", "de"}, {"es_ES", "es"},       {"ru_RU", "ru"},       {"ko_KR", "kr"},
      {"ja_JP", "jp"}, {"hu_HU", "hu"},       {"pt-BR", "pt"},       {"ar_EG", "ar"},
      {"pl_PL", "en"}, {"nl_NL", "en"},       {"C", "en"},           {"", "en"},
  };
  for (const auto& [locale, code] : cases) {
    engine::Device::setLocale(locale);
    EXPECT_EQ(localizationName(), code) << "locale " << locale;
  }
  // By number Polish does have a code, although the pl_PL locale above gives "en". Numbers on
  // either side of the table fall back to "en" and do not index outside it.
  EXPECT_EQ(localizationNameForLanguage(12), "pl");
  EXPECT_EQ(localizationNameForLanguage(13), "en");
  EXPECT_EQ(localizationNameForLanguage(-1), "en");
}

// --- sounds ---------------------------------------------------------------------------------

TEST_F(SoundLocaleTest, ClicksAreEffects) {
  Application::playClick();
  Application::playMove();
  ASSERT_EQ(sound.calls().size(), 2u);
  EXPECT_EQ(sound.calls()[0].op, Op::PlayEffect);
  EXPECT_EQ(sound.calls()[0].name, "ClickLink.mp3");
  EXPECT_EQ(sound.calls()[1].name, "ClickMove.mp3");
  // For play calls the recorded flag means looping; for StopMusic, in the tests below, it means
  // that the data is released.
  EXPECT_FALSE(sound.calls()[1].flag) << "played once";
}

// A spoken sound is played as background music, so only one can run at a time.
// Application::currentMp3 remembers it, and its being set is what makes the next play or stop send
// a StopMusic first.
TEST_F(SoundLocaleTest, ASpokenSoundReplacesTheOneBeforeAndStopsOnce) {
  Application::playSound("b.mp3");
  ASSERT_EQ(sound.calls().size(), 1u) << "nothing to stop before the first sound";
  Application::playSound("a.mp3");

  ASSERT_EQ(sound.calls().size(), 3u);
  EXPECT_EQ(sound.calls()[0].op, Op::PlayMusic);
  EXPECT_EQ(sound.calls()[0].name, "content/b.mp3");
  EXPECT_FALSE(sound.calls()[0].flag);
  EXPECT_EQ(sound.calls()[1].op, Op::StopMusic);
  EXPECT_TRUE(sound.calls()[1].flag) << "the data of b.mp3 is released";
  EXPECT_EQ(sound.calls()[2].op, Op::PlayMusic);
  EXPECT_EQ(sound.calls()[2].name, "content/a.mp3");
  EXPECT_EQ(sound.musicName(), "content/a.mp3");
  EXPECT_EQ(Application::currentMp3, "content/a.mp3");
  // The log must match line for line, including the six decimals of the volume, and the stop
  // between the two sounds adds no line.
  EXPECT_EQ(logLines, (std::vector<std::string>{"Play content/b.mp3", "sound volume 1.000000",
                                                "Play content/a.mp3", "sound volume 1.000000"}));

  Application::stopSound();
  EXPECT_FALSE(sound.isBackgroundMusicPlaying());
  EXPECT_FALSE(Application::currentMp3);
  // The count is asserted first, so the result of last() is known to exist before it is
  // dereferenced.
  ASSERT_EQ(sound.count(Op::StopMusic), 2u);
  EXPECT_TRUE(sound.last(Op::StopMusic)->flag);

  // currentMp3 is empty by now, so neither call reaches the engine. The total stays at four: play,
  // stop, play, stop.
  Application::stopSound();
  Application::clearSound();
  EXPECT_EQ(sound.calls().size(), 4u) << "no spoken sound: nothing to stop";
}

// Music started directly on the engine does not set currentMp3, so stopSound leaves it running.
// After playSound the field is set and clearSound does stop the music.
TEST_F(SoundLocaleTest, StopLeavesMusicThatIsNotASpokenSound) {
  sound.playBackgroundMusic("theme.ogg", true);
  Application::stopSound();
  EXPECT_TRUE(sound.isBackgroundMusicPlaying());

  Application::playSound("a.mp3");
  Application::clearSound();
  EXPECT_FALSE(sound.isBackgroundMusicPlaying());
  EXPECT_FALSE(Application::currentMp3);
}

TEST_F(SoundLocaleTest, TogglingSwitchesStoresAndSetsTheVolumes) {
  // The test needs the key to be absent, since an absent key and a stored 1 take different ways to
  // the same result. The default of -1 in the reads below tells a missing key from a stored 0.
  ASSERT_FALSE(settings().hasKey("soundOn"));
  Application::operationToogleSound(nullptr, true);
  EXPECT_EQ(settings().getIntegerForKey("soundOn", -1), 0) << "absent counts as on";
  EXPECT_EQ(sound.getEffectsVolume(), 0.0f);
  EXPECT_EQ(sound.getBackgroundMusicVolume(), 0.0f);

  Application::operationToogleSound(nullptr, true);
  EXPECT_EQ(settings().getIntegerForKey("soundOn", -1), 1);
  EXPECT_EQ(sound.getEffectsVolume(), 0.3f);
  EXPECT_EQ(sound.getBackgroundMusicVolume(), 1.0f);

  // The switch survives a restart; applying without toggling keeps it.
  settings().setIntegerForKey("soundOn", 0);
  // Dropping the instance forces the next read to come from the stored file. Had the 0 been lost,
  // the absent key would count as on and the check would see 1.
  engine::UserDefault::reset();
  Application::operationToogleSound(nullptr, false);
  EXPECT_EQ(settings().getIntegerForKey("soundOn", -1), 0);
  EXPECT_EQ(sound.getEffectsVolume(), 0.0f);
  EXPECT_EQ(sound.getBackgroundMusicVolume(), 0.0f);

  // Any non-zero value is on, and its negation is off.
  settings().setIntegerForKey("soundOn", 5);
  Application::operationToogleSound(nullptr, false);
  EXPECT_EQ(sound.getEffectsVolume(), 0.3f);
  Application::operationToogleSound(nullptr, true);
  EXPECT_EQ(settings().getIntegerForKey("soundOn", -1), 0);
}

// Even without a toggle the call writes the key, so the default becomes an explicit 1.
TEST_F(SoundLocaleTest, ApplyingWithoutToggleStoresTheDefault) {
  Application::operationToogleSound(nullptr, false);
  EXPECT_TRUE(settings().hasKey("soundOn"));
  EXPECT_EQ(settings().getIntegerForKey("soundOn", -1), 1);
  EXPECT_EQ(sound.getEffectsVolume(), 0.3f);
  EXPECT_EQ(sound.getBackgroundMusicVolume(), 1.0f);
}

// U+F028 splits into the bit groups 1111, 000000 and 101000, which gives the bytes EF 80 A8.
TEST(SoundIconTest, IconsAreUtf8) {
  EXPECT_EQ(Application::soundIconText(true), "\xEF\x80\xA8");   // U+F028
  EXPECT_EQ(Application::soundIconText(false), "\xE2\x81\x9F");  // U+205F
}

// --- random numbers -------------------------------------------------------------------------

TEST(KivoRandomTest, DrawsStayFromAUpToButNotB) {
  // The last range is the hard one: floats near 100 are about 0.0000076 apart, so only some 130
  // values fit and rounding up could easily land on b.
  const std::pair<float, float> ranges[] = {{0, 1}, {-5, 5}, {2, 3}, {100, 100.001f}};
  // A fixed seed makes each run draw the same numbers, so the spread checks cannot fail by chance.
  srand48(12345);
  for (const auto& [a, b] : ranges) {
    // The bounds start at the opposite ends, so the first draw replaces both.
    float low = b, high = a;
    for (int i = 0; i < 20000; ++i) {
      float v = kivoRandomFloat(a, b);
      ASSERT_GE(v, a);
      ASSERT_LT(v, b);
      low = std::min(low, v);
      high = std::max(high, v);
    }
    EXPECT_LE(low, a + (b - a) * 0.01f) << "the draws spread over the range";
    EXPECT_GE(high, a + (b - a) * 0.99f);
  }
  // An empty range cannot exclude b, so the result is a itself.
  EXPECT_EQ(kivoRandomFloat(4, 4), 4.0f);
}

TEST(KivoRandomTest, TheFormulaAtItsEnds) {
  // lrand48 returns 0 to 2^31 - 1, so this is the largest draw. Half way, 2^30 gives 2 + 0.5 * 4 =
  // 4.
  const long last = (1L << 31) - 1;
  EXPECT_EQ(kivoRandomFloatFromDraw(0, 2, 6), 2.0f);
  EXPECT_EQ(kivoRandomFloatFromDraw(1L << 30, 2, 6), 4.0f);
  // The fraction 1 - 2^-31 is too fine for a float and would round to exactly 1.0f, so the formula
  // has to hold the result below b.
  EXPECT_LT(kivoRandomFloatFromDraw(last, 0, 1), 1.0f) << "rounding must not reach b";
  EXPECT_LT(kivoRandomFloatFromDraw(last, 2, 6), 6.0f);
  // With a above b the range runs downwards: a is still reached and b is still excluded, now from
  // above.
  EXPECT_EQ(kivoRandomFloatFromDraw(0, 5, 1), 5.0f);
  EXPECT_GT(kivoRandomFloatFromDraw(last, 5, 1), 1.0f);

  // The draw comes from lrand48, one per call.
  srand48(7);
  long r1 = lrand48(), r2 = lrand48();
  // Seeding again replays the two draws just taken. A function that drew twice per call would no
  // longer line up with r1 and r2.
  srand48(7);
  EXPECT_EQ(kivoRandomFloat(-1, 1), kivoRandomFloatFromDraw(r1, -1, 1));
  EXPECT_EQ(kivoRandomFloat(-1, 1), kivoRandomFloatFromDraw(r2, -1, 1));
}

}  // namespace
