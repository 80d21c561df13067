// The sensors tab's texts: the three groups in their fixed order, temperature colours at 75 and
// 90 degrees on the unrounded value, units that decide the group, separators and counts, and the
// empty card's texts by the source's availability.
#include <algorithm>

#include <gtest/gtest.h>

#include <PlatformKit/UserDefaults.hpp>

#include "Foundation/Localization/L10n.hpp"
#include "Views/Monitor/MonitorSensorPaneTexts.hpp"

namespace corvane {
namespace {

using namespace MonitorSensorPaneTexts;

// Passes hand-made readings straight to sensorsPane() and checks the groups, rows and empty card
// it returns, with no sampler or model in between. The function's second argument says whether the
// sensor source is available. Its texts follow the interface language at the time of the call, so
// the fixture sets that shared preference to English for each test and removes it afterwards.
class MonitorSensorPaneTextsTests : public ::testing::Test {
 protected:
  MonitorSensorPaneTextsTests() {
    EXPECT_TRUE(UserDefaults::standard().set("app.language", "en").hasValue());
  }
  ~MonitorSensorPaneTextsTests() override { (void)UserDefaults::standard().remove("app.language"); }

  // Derives the name from the key, so F0Ac becomes "Sensor F0Ac", which lets a test recognise a
  // row by its key alone.
  static SensorReading reading(std::string key, double value, std::string unit,
                               std::string group = "CPU") {
    return {.key = key, .name = "Sensor " + key, .value = value, .unit = unit, .group = group};
  }
};

TEST_F(MonitorSensorPaneTextsTests, FansComeFirstThenTemperaturesThenTheRest) {
  // The readings arrive mixed, with the voltage first, so the order of the groups cannot come from
  // the input. Within a group the input order stays: F0Ac before F1Ac, TC0P before TG0P.
  const SensorsPane pane =
      sensorsPane({reading("V0", 12.04, "V", "System"), reading("TC0P", 48.25, "°C"),
                   reading("F0Ac", 1850.4, "RPM", "Fans"), reading("TG0P", 51, "C", "GPU"),
                   reading("F1Ac", 900, "rpm", "Fans")},
                  true);
  ASSERT_EQ(pane.groups.size(), 3U);
  EXPECT_EQ(pane.groups[0].title, L10n::string("monitor.sensors.fan_title"));
  EXPECT_EQ(pane.groups[1].title, L10n::string("monitor.sensors.temp_group"));
  EXPECT_EQ(pane.groups[2].title, L10n::string("monitor.sensors.other_title"));
  EXPECT_EQ(pane.groups[0].count, L10n::formatCounted("monitor.sensors.count", 2, {2}));
  EXPECT_EQ(pane.groups[2].count, L10n::formatCounted("monitor.sensors.count", 1, {1}));
  // Pins the singular wording literally, as the two checks above use the same formatter on both
  // sides.
  EXPECT_EQ(pane.groups[2].count, "1 sensor");

  const SensorGroup& fans = pane.groups[0];
  // The detail joins the group word and the key, 1850.4 loses its decimals, and the separator is
  // set because F1Ac follows.
  EXPECT_EQ(fans.rows[0], (SensorRow{"F0Ac", "Sensor F0Ac", "Fans · F0Ac", "1850 RPM",
                                     MonitorTint::Label, true}));
  EXPECT_EQ(fans.rows[1].value, "900 rpm") << "a lower-case unit is a fan too";
  EXPECT_FALSE(fans.rows[1].separator);
  const SensorGroup& temperatures = pane.groups[1];
  // 48.25 lies exactly between two tenths and comes out as 48.2, so this half is not rounded up.
  EXPECT_EQ(temperatures.rows[0].value, "48.2 °C");
  EXPECT_EQ(temperatures.rows[1].value, "51.0 C") << "a bare C is a temperature";
  EXPECT_EQ(pane.groups[2].rows[0].value, "12 V") << "others without decimals";
  EXPECT_TRUE(pane.emptyTitle.empty());

  // The sampler's group words read in the interface language; the sensors' own names stay.
  ASSERT_TRUE(UserDefaults::standard().set("app.language", "zh-Hans").hasValue());
  // Built anew after the language change, because the earlier pane holds finished texts.
  const SensorsPane chinese =
      sensorsPane({reading("V0", 12, "V", "System"), reading("F0Ac", 1850, "RPM", "Fans"),
                   reading("TC0P", 48, "°C", "CPU")},
                  true);
  ASSERT_EQ(chinese.groups.size(), 3U);
  EXPECT_EQ(chinese.groups[0].rows[0].detail, "风扇 · F0Ac");
  EXPECT_EQ(chinese.groups[1].rows[0].detail, "CPU · TC0P");
  EXPECT_EQ(chinese.groups[2].rows[0].detail, "系统 · V0");
  EXPECT_EQ(chinese.groups[2].rows[0].name, "Sensor V0");
}

TEST_F(MonitorSensorPaneTextsTests, HotTemperaturesAreColouredOnTheUnroundedValue) {
  // Both limits belong to the hotter colour: 75 is already Warning and 90 already Danger. The text
  // cannot be used to pick the colour, since 74.99 reads "75.0 °C" but stays Label, and 89.96
  // reads "90.0 °C" but stays Warning.
  const struct {
    double celsius;
    std::string text;
    MonitorTint tint;
  } cases[] = {{74.99, "75.0 °C", MonitorTint::Label},
               {75, "75.0 °C", MonitorTint::Warning},
               {89.96, "90.0 °C", MonitorTint::Warning},
               {90, "90.0 °C", MonitorTint::Danger},
               {-5, "-5.0 °C", MonitorTint::Label}};
  for (const auto& entry : cases) {
    const SensorsPane pane = sensorsPane({reading("TC0P", entry.celsius, "°C")}, true);
    ASSERT_EQ(pane.groups.size(), 1U);
    const SensorRow& row = pane.groups[0].rows[0];
    EXPECT_EQ(row.value, entry.text);
    EXPECT_EQ(row.tint, entry.tint) << entry.celsius;
  }
  // A fan is never coloured, however fast; nor is another reading.
  EXPECT_EQ(sensorsPane({reading("F0Ac", 9000, "RPM")}, true).groups[0].rows[0].tint,
            MonitorTint::Label);
  // 95 would be Danger as a temperature; the unit W keeps it plain.
  EXPECT_EQ(sensorsPane({reading("P0", 95, "W")}, true).groups[0].rows[0].tint, MonitorTint::Label);
}

TEST_F(MonitorSensorPaneTextsTests, OnlyTheLastKeyOfACardHasNoSeparator) {
  const SensorsPane pane = sensorsPane(
      {reading("T1", 40, "°C"), reading("T2", 41, "°C"), reading("T3", 42, "°C")}, true);
  const std::vector<SensorRow>& rows = pane.groups[0].rows;
  // Two separators among three rows, with none on the last, means the first two rows both have
  // one.
  EXPECT_EQ(
      std::count_if(rows.begin(), rows.end(), [](const SensorRow& row) { return row.separator; }),
      2);
  EXPECT_FALSE(rows.back().separator);
  // A lone row is also the last one, so it gets no separator.
  EXPECT_FALSE(sensorsPane({reading("T1", 40, "°C")}, true).groups[0].rows[0].separator);
}

TEST_F(MonitorSensorPaneTextsTests, WithoutReadingsTheEmptyCardTellsWhy) {
  // An available source that delivered nothing and an unavailable source have different titles and
  // bodies.
  const SensorsPane delivered = sensorsPane({}, true);
  EXPECT_TRUE(delivered.groups.empty());
  EXPECT_EQ(delivered.emptyTitle, L10n::string("monitor.sensors.empty_title"));
  EXPECT_EQ(delivered.emptyBody, L10n::string("monitor.sensors.empty_body"));
  const SensorsPane unopened = sensorsPane({}, false);
  EXPECT_EQ(unopened.emptyTitle, L10n::string("monitor.sensors.no_smc_title"));
  EXPECT_EQ(unopened.emptyBody, L10n::string("monitor.sensors.no_smc_body"));
  // The comparisons above look up the same key on both sides; this one pins a word of the text
  // itself.
  EXPECT_NE(unopened.emptyBody.find("hwmon"), std::string::npos);
  // Readings are shown whatever the availability flag says.
  EXPECT_EQ(sensorsPane({reading("T1", 40, "°C")}, false).groups.size(), 1U);
}

}  // namespace
}  // namespace corvane
