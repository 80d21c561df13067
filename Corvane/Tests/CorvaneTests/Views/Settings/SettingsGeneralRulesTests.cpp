// The settings page's readings: stored language and menu bar switch, the preview's chip values
// and identity (and reading one back), and the dash for a missing text.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <PlatformKit/NotificationCenter.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "Tests/CorvaneTests/Views/LiveReadings/LiveReadingsSample.hpp"
#include "Views/Settings/SettingsGeneralRules.hpp"

namespace corvane {
namespace {

namespace Rules = SettingsGeneralRules;
using namespace std::chrono_literals;

// The rules are tested as plain functions from stored values, snapshots and strings to what the
// page shows. previewReading() picks the chip values, previewIdentity() packs them with the two
// switches into one string, and readingOfIdentity() reads the values back from it. The way back is
// exact only to whole percents, since the fraction is dropped when the string is made.
TEST(SettingsGeneralRulesTests, MenuBarSwitchIsOnUnlessFalseIsStored) {
  testing::TemporaryDirectory folder;
  NotificationCenter notifications;
  UserDefaults defaults(folder / "defaults.json", notifications);
  EXPECT_TRUE(Rules::menuBarEnabled(defaults.boolean(Rules::menuBarEnabledKey)));
  (void)defaults.set(Rules::menuBarEnabledKey, PropertyValue(std::string("yes")));
  // A stored string is not a boolean, so the switch reads it like a missing value and stays on.
  EXPECT_TRUE(Rules::menuBarEnabled(defaults.boolean(Rules::menuBarEnabledKey)));
  (void)defaults.set(Rules::menuBarEnabledKey, PropertyValue(false));
  EXPECT_FALSE(Rules::menuBarEnabled(defaults.boolean(Rules::menuBarEnabledKey)));
  (void)defaults.set(Rules::menuBarEnabledKey, PropertyValue(true));
  EXPECT_TRUE(Rules::menuBarEnabled(defaults.boolean(Rules::menuBarEnabledKey)));
}

TEST(SettingsGeneralRulesTests, PreviewReadingTakesOnlyFreshChipsThatAreOn) {
  const auto snapshot = testing::liveReadingsSample();
  const auto now = testing::liveReadingsSampleTime + 1s;

  const auto both = Rules::previewReading(snapshot, now, true, true);
  ASSERT_TRUE(both.cpu && both.ram);
  EXPECT_DOUBLE_EQ(*both.cpu, snapshot.cpu->totalUsage);
  EXPECT_DOUBLE_EQ(*both.ram, 0.5);

  const auto cpuOnly = Rules::previewReading(snapshot, now, true, false);
  EXPECT_TRUE(cpuOnly.cpu);
  EXPECT_FALSE(cpuOnly.ram);

  // The sample is 1 s old in the readings above and 11 s old here, which is too old for either
  // chip.
  const auto stale = Rules::previewReading(snapshot, now + 10s, true, true);
  EXPECT_FALSE(stale.cpu);
  EXPECT_FALSE(stale.ram);

  const auto none = Rules::previewReading(MonitorSnapshot::empty(now), now, true, true);
  EXPECT_FALSE(none.cpu);
  EXPECT_FALSE(none.ram);
}

TEST(SettingsGeneralRulesTests, PreviewIdentity) {
  struct Case {
    bool cpuOn;
    bool ramOn;
    std::optional<double> cpu;
    std::optional<double> ram;
    const char* identity;
  };
  // Percents are cut and not rounded: 0.427 gives 42, 0.999 gives 99 and 0.009 gives 0. A missing
  // value is written as -100, which after the separator reads "--100" and cannot be mistaken for a
  // real 0.
  const Case cases[] = {
      {true, false, 0.427, std::nullopt, "mb-true-false-42--100"},
      {false, false, std::nullopt, std::nullopt, "mb-false-false--100--100"},
      {true, true, std::nullopt, 0.999, "mb-true-true--100-99"},
      {true, true, 1.0, 0.0, "mb-true-true-100-0"},
      {true, true, 0.009, 0.5, "mb-true-true-0-50"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Rules::previewIdentity(c.cpuOn, c.ramOn, {c.cpu, c.ram}), c.identity) << c.identity;
  }
}

TEST(SettingsGeneralRulesTests, IdentityReadsBackAtWholePercents) {
  const auto reading = Rules::readingOfIdentity("mb-true-false-42--100");
  ASSERT_TRUE(reading);
  // The fallback of -1 lies outside the valid range, so a missing value fails the comparison
  // instead of being read from an empty optional.
  EXPECT_DOUBLE_EQ(reading->cpu.value_or(-1), 0.42);
  EXPECT_FALSE(reading->ram);

  const auto full = Rules::readingOfIdentity("mb-true-true-100-0");
  ASSERT_TRUE(full);
  EXPECT_DOUBLE_EQ(full->cpu.value_or(-1), 1.0);
  EXPECT_DOUBLE_EQ(full->ram.value_or(-1), 0.0);

  // Reading back is strict: another prefix, a switch that is not true or false, a missing part,
  // trailing text or a percent above 100 refuses the whole string. Of the negative numbers, -100
  // marks a missing value, and -101 is refused.
  for (const char* text : {"", "mb-", "mb-yes-false-1-1", "mb-true-true-101-0", "mb-true-true-5-5x",
                           "mb-true-true-5", "xb-true-true-5-5", "mb-true-true--101-5"}) {
    EXPECT_FALSE(Rules::readingOfIdentity(text)) << text;
  }
}

TEST(SettingsGeneralRulesTests, EmptyTextIsADash) {
  EXPECT_EQ(Rules::orDash(""), "\u2014");
  EXPECT_EQ(Rules::orDash("1.2.0"), "1.2.0");
}

}  // namespace
}  // namespace corvane
