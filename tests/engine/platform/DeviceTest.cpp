#include "engine/platform/Device.h"

#include <gtest/gtest.h>

#include "engine/platform/MediaTestSupport.h"

namespace engine {
namespace {

using media_test::ScopedEnv;

struct LocaleCase {
  const char* locale;
  int number;
};

void PrintTo(const LocaleCase& c, std::ostream* out) {
  *out << '"' << c.locale << "\" -> " << c.number;
}

class LocaleToLanguage : public ::testing::TestWithParam<LocaleCase> {
 protected:
  void TearDown() override { Device::reset(); }
};

TEST_P(LocaleToLanguage, MapsToTheContentLanguageNumber) {
  const LocaleCase& c = GetParam();
  EXPECT_EQ(Device::languageNumberForLocale(c.locale), c.number);
  Device::setLocale(c.locale);
  EXPECT_EQ(Device::getLanguageNumber(), c.number);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LocaleToLanguage,
    ::testing::Values(LocaleCase{"en_US", 0}, LocaleCase{"zh_CN", 1}, LocaleCase{"zh-Hant-TW", 1},
                      LocaleCase{"fr_FR.UTF-8", 2}, LocaleCase{"it_IT", 3}, LocaleCase{"de", 4},
                      LocaleCase{"DE_at", 4}, LocaleCase{"es_ES", 5}, LocaleCase{"ru_RU", 6},
                      LocaleCase{"ko_KR", 7}, LocaleCase{"ja_JP", 8}, LocaleCase{"hu_HU", 9},
                      LocaleCase{"pt_BR", 10}, LocaleCase{"pt-BR", 10}, LocaleCase{"ar_EG", 11},
                      LocaleCase{"ar@latin", 11},
                      // No number of their own: they read as English.
                      LocaleCase{"pl_PL", 0}, LocaleCase{"nl_NL.UTF-8", 0}, LocaleCase{"C", 0},
                      LocaleCase{"POSIX", 0}, LocaleCase{"C.UTF-8", 0}, LocaleCase{"", 0},
                      LocaleCase{"f", 0}, LocaleCase{"fra", 0}, LocaleCase{"_FR", 0}));

class DeviceEnvironment : public ::testing::Test {
 protected:
  void TearDown() override { Device::reset(); }
  ScopedEnv all{"LC_ALL", std::nullopt};
  ScopedEnv messages{"LC_MESSAGES", std::nullopt};
  ScopedEnv lang{"LANG", std::nullopt};
};

TEST_F(DeviceEnvironment, ReadsLcAllThenLcMessagesThenLangSkippingEmptyOnes) {
  EXPECT_EQ(Device::getLocale(), "");
  EXPECT_EQ(Device::getLanguageNumber(), 0);

  setenv("LANG", "de_DE.UTF-8", 1);
  EXPECT_EQ(Device::getLanguageNumber(), 4);
  setenv("LC_MESSAGES", "ja_JP", 1);
  EXPECT_EQ(Device::getLanguageNumber(), 8);
  setenv("LC_ALL", "", 1);  // set but empty: not in force
  EXPECT_EQ(Device::getLanguageNumber(), 8);
  setenv("LC_ALL", "ko_KR", 1);
  EXPECT_EQ(Device::getLanguageNumber(), 7);
  EXPECT_EQ(Device::getLocale(), "ko_KR");
}

TEST_F(DeviceEnvironment, HostLocaleWinsUntilTheEnvironmentIsAskedForAgain) {
  setenv("LANG", "ru_RU", 1);
  Device::setLocale("");  // a host that reports nothing: English, not the environment
  EXPECT_EQ(Device::getLanguageNumber(), 0);
  Device::setLocale("it_IT");
  EXPECT_EQ(Device::getLanguageNumber(), 3);
  Device::useEnvironmentLocale();
  EXPECT_EQ(Device::getLanguageNumber(), 6);
}

TEST(DeviceDensity, DefaultsTo160AndRejectsNonPositiveValues) {
  Device::reset();
  EXPECT_EQ(Device::getDPI(), 160);
  Device::setDPI(326);
  EXPECT_EQ(Device::getDPI(), 326);
  Device::setDPI(0);
  EXPECT_EQ(Device::getDPI(), 160);
  Device::setDPI(-5);
  EXPECT_EQ(Device::getDPI(), 160);
  Device::reset();
}

}  // namespace
}  // namespace engine
