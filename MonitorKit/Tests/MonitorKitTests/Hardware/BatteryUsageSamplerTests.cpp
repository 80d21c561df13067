/*
 * Battery readings are checked along two routes that end in the same optional BatteryInfo. A table
 * of property dictionaries goes straight into parsePowerSources, while the later tests write a
 * fake sysfs tree, run a sampler over it and compare what it publishes. Two kinds of absence stay
 * distinct throughout: an empty optional means no usable reading, and a BatteryInfo whose first
 * field is false means the machine has no battery. In the sampler tests virtual time stands still,
 * so a run gives one publication stamped with the clock's current value.
 */
#include <chrono>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <MonitorKit/Hardware/BatteryUsageSampler.hpp>
#include <MonitorKit/Hardware/PowerSources.hpp>

#include "SamplingHarness.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;

// The same instant is passed to the parser and written into the expected values, so whole
// BatteryInfo objects can be compared.
const Clock::WallTime sampledAt{std::chrono::seconds(1'700'000'000)};

// Starts from a present internal battery, so a case needs to state only the properties it is
// about. With no argument the result is a battery with nothing known but its presence.
PowerSourceDescription battery(PowerSourceDescription extra = {}) {
  PowerSourceDescription description{{"Type", std::string("InternalBattery")},
                                     {"Is Present", true}};
  // Assigning through the key lets a case replace the default type or presence as well as add
  // properties.
  for (auto& [key, value] : extra) {
    description[key] = value;
  }
  return description;
}

// The arguments run charge, charging, on AC, minutes to empty, minutes to full. Two neighbouring
// pairs share a type, so swapped arguments would still compile.
BatteryInfo present(std::optional<double> charge, std::optional<bool> charging,
                    std::optional<bool> onAC, std::optional<std::int64_t> toEmpty,
                    std::optional<std::int64_t> toFull) {
  return BatteryInfo{true, charge, charging, onAC, toEmpty, toFull, sampledAt, 15};
}

// One row of the table: what goes into the parser and the reading it must give.
struct ParseCase {
  // Becomes the test's name suffix through the lambda at the end of the table, so it must be
  // unique and hold only characters GoogleTest accepts in a name.
  std::string name;
  // An empty optional stands for a list that could not be had, which gives no reading; an empty
  // vector is a list without sources, which gives notPresent.
  std::optional<std::vector<PowerSourceDescription>> descriptions;
  std::optional<BatteryInfo> expected;
};

// Rows fall into two kinds of bad input. A badly typed or impossible value inside a valid battery
// clears only the field that depends on it. An unknown source type, a type that is not text, a
// presence that is not a boolean, or two present batteries discard the whole reading.
class ParsePowerSourcesTests : public ::testing::TestWithParam<ParseCase> {};

// Time estimates depend on the other fields. Minutes to empty survive only when charging is known
// to be false and the state is battery power; minutes to full survive only when charging is true.
// So with 95 and 20 both given, "draining" keeps 95, "chargingOnBatteryState" keeps 20 and
// "heldOnAC" keeps neither.
TEST_P(ParsePowerSourcesTests, ReadsTheOneInternalBatteryStrictly) {
  EXPECT_EQ(BatteryUsageSampler::parsePowerSources(GetParam().descriptions, sampledAt),
            GetParam().expected);
}

const std::string ac = "AC Power";
const std::string onBattery = "Battery Power";
// A definite answer that there is no battery, as opposed to std::nullopt. An internal battery
// marked not present gives it too, even beside a UPS.
const BatteryInfo notPresent{false,        std::nullopt, std::nullopt, std::nullopt,
                             std::nullopt, std::nullopt, sampledAt,    15};

// Charge is current over maximum: 50 of 100 gives 0.5, and the doubles 30.0 of 60.0 give the same
// because they are whole. It is left unknown for 42.5, for 101 of 100, for a maximum of 0 and for
// a boolean capacity. An estimate of -1 means not ready and is dropped. A charging flag given as
// the number 1 is not read as true, so its 45 minutes to full go as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParsePowerSourcesTests,
    ::testing::Values(
        ParseCase{"noList", std::nullopt, std::nullopt},
        ParseCase{"noSources", std::vector<PowerSourceDescription>{}, notPresent},
        ParseCase{"absentBatteryAndUps",
                  std::vector<PowerSourceDescription>{
                      {{"Type", std::string("InternalBattery")}, {"Is Present", false}},
                      {{"Type", std::string("UPS")}}},
                  notPresent},
        ParseCase{"half",
                  std::vector{battery({{"Current Capacity", std::int64_t{50}},
                                       {"Max Capacity", std::int64_t{100}}})},
                  present(0.5, std::nullopt, std::nullopt, std::nullopt, std::nullopt)},
        ParseCase{"wholeDoubles",
                  std::vector{battery({{"Current Capacity", 30.0}, {"Max Capacity", 60.0}})},
                  present(0.5, std::nullopt, std::nullopt, std::nullopt, std::nullopt)},
        ParseCase{"maximumZero",
                  std::vector{battery({{"Current Capacity", std::int64_t{0}},
                                       {"Max Capacity", std::int64_t{0}}})},
                  present(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt)},
        ParseCase{
            "fractionalCapacity",
            std::vector{battery({{"Current Capacity", 42.5}, {"Max Capacity", std::int64_t{100}}})},
            present(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt)},
        ParseCase{"currentAboveMaximum",
                  std::vector{battery({{"Current Capacity", std::int64_t{101}},
                                       {"Max Capacity", std::int64_t{100}}})},
                  present(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt)},
        ParseCase{
            "capacityAsBoolean",
            std::vector{battery({{"Current Capacity", true}, {"Max Capacity", std::int64_t{1}}})},
            present(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt)},
        ParseCase{"drainingEstimateNotReady",
                  std::vector{battery({{"Is Charging", false},
                                       {"Power Source State", onBattery},
                                       {"Time to Empty", std::int64_t{-1}}})},
                  present(std::nullopt, false, false, std::nullopt, std::nullopt)},
        ParseCase{"draining",
                  std::vector{battery({{"Is Charging", false},
                                       {"Power Source State", onBattery},
                                       {"Time to Empty", std::int64_t{95}},
                                       {"Time to Full Charge", std::int64_t{20}}})},
                  present(std::nullopt, false, false, 95, std::nullopt)},
        ParseCase{"chargingOnBatteryState",
                  std::vector{battery({{"Is Charging", true},
                                       {"Power Source State", onBattery},
                                       {"Time to Empty", std::int64_t{95}},
                                       {"Time to Full Charge", std::int64_t{20}}})},
                  present(std::nullopt, true, false, std::nullopt, 20)},
        ParseCase{"batteryPowerChargingUnknown",
                  std::vector{battery({{"Power Source State", onBattery},
                                       {"Time to Empty", std::int64_t{95}}})},
                  present(std::nullopt, std::nullopt, false, std::nullopt, std::nullopt)},
        ParseCase{"heldOnAC",
                  std::vector{battery({{"Is Charging", false},
                                       {"Power Source State", ac},
                                       {"Time to Empty", std::int64_t{95}},
                                       {"Time to Full Charge", std::int64_t{20}}})},
                  present(std::nullopt, false, true, std::nullopt, std::nullopt)},
        ParseCase{"chargingWithoutState",
                  std::vector{battery({{"Is Charging", true},
                                       {"Power Source State", std::string("Off Line")},
                                       {"Time to Full Charge", std::int64_t{45}}})},
                  present(std::nullopt, true, std::nullopt, std::nullopt, 45)},
        ParseCase{"chargingAsNumber",
                  std::vector{battery({{"Is Charging", std::int64_t{1}},
                                       {"Power Source State", ac},
                                       {"Time to Full Charge", std::int64_t{45}}})},
                  present(std::nullopt, std::nullopt, true, std::nullopt, std::nullopt)},
        ParseCase{"stateAsNumber", std::vector{battery({{"Power Source State", std::int64_t{1}}})},
                  present(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt)},
        ParseCase{
            "otherType",
            std::vector<PowerSourceDescription>{battery(), {{"Type", std::string("Keyboard")}}},
            std::nullopt},
        ParseCase{"typeNotText", std::vector<PowerSourceDescription>{{{"Type", std::int64_t{1}}}},
                  std::nullopt},
        ParseCase{"presenceAsNumber",
                  std::vector<PowerSourceDescription>{
                      {{"Type", std::string("InternalBattery")}, {"Is Present", std::int64_t{1}}}},
                  std::nullopt},
        ParseCase{"twoPresentBatteries", std::vector{battery(), battery()}, std::nullopt}),
    [](const auto& info) { return info.param.name; });

// Runs the sampler over a temporary sysfs tree with a virtual clock, both shared by the samples a
// test takes.
class BatteryUsageSamplerTests : public ::testing::Test {
 protected:
  testing::KernelTree tree;
  testing::VirtualTime time;
  // Used where a test builds its own sampler; sample() records into a local one instead.
  testing::PublicationRecorder<BatteryInfo> recorder;

  // The class folder exists but is empty, which means a machine without supplies rather than an
  // unreadable one.
  void SetUp() override { tree.makeSysFolder("class/power_supply"); }

  // Writes one file per attribute. A second call for the same supply replaces only the attributes
  // it names; the others keep their earlier values, which several tests rely on.
  void supply(const std::string& name,
              const std::vector<std::pair<std::string, std::string>>& attributes) const {
    for (const auto& [attribute, value] : attributes) {
      tree.writeSys("class/power_supply/" + name + "/" + attribute, value + "\n");
    }
  }

  // The one publication of a freshly started sampler.
  std::optional<BatteryInfo> sample(int interval = 15) const {
    // A fresh recorder for each call keeps the count at one even when a test samples twice. It is
    // declared before the sampler and so outlives it.
    testing::PublicationRecorder<BatteryInfo> publications;
    const auto sampler = makeSampler<BatteryUsageSampler>(
        interval, "test.battery", publications.callback(), time.environment(), tree.roots());
    sampler->start();
    // Waiting before stopping lets the first reading arrive; stopping first could leave nothing to
    // compare.
    sampler->waitUntilIdle();
    sampler->stop();
    // A non-fatal check, because GoogleTest's fatal ASSERT macros return without a value and
    // cannot be used in a function that returns one.
    EXPECT_EQ(publications.count(), 1u);
    return publications.last();
  }

  // The closing 30 is the freshness limit for sample()'s default interval of 15, so a test with
  // another interval must build its expected value itself.
  [[nodiscard]] BatteryInfo expected(std::optional<double> charge, std::optional<bool> charging,
                                     std::optional<bool> onAC, std::optional<std::int64_t> toEmpty,
                                     std::optional<std::int64_t> toFull) const {
    return BatteryInfo{true, charge, charging, onAC, toEmpty, toFull, time.clock->now(), 30};
  }
};

TEST_F(BatteryUsageSamplerTests, AMachineWithoutBatteriesHasNoBatteryPresent) {
  supply("AC", {{"type", "Mains"}, {"online", "1"}});
  // Same type as a system battery; the scope "Device" is what rules it out.
  supply("hidpp_battery_0", {{"type", "Battery"}, {"scope", "Device"}, {"capacity", "80"}});
  supply("ups", {{"type", "UPS"}, {"capacity", "100"}});
  // An interval of 7 gives a limit of 15, whereas 15 gives 30. Doubling alone would give 14, so
  // short intervals still get at least 15 here.
  EXPECT_EQ(sample(7), (BatteryInfo{false, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                    std::nullopt, time.clock->now(), 15}))
      << "a device's battery and a UPS are not the machine's";
}

// Remaining energy over power gives hours: 30000000 / 10000000 = 3, so 180 minutes. The charge is
// 30 of 60 million, or 0.5.
TEST_F(BatteryUsageSamplerTests, ADrainingBatteryEstimatesTheTimeToEmptyFromItsPower) {
  supply("AC", {{"type", "Mains"}, {"online", "0"}});
  supply("BAT0", {{"type", "Battery"},
                  {"present", "1"},
                  {"status", "Discharging"},
                  {"energy_now", "30000000"},
                  {"energy_full", "60000000"},
                  {"power_now", "10000000"}});
  EXPECT_EQ(sample(), expected(0.5, false, false, 180, std::nullopt));
}

// Charge and current files serve in place of energy and power. What is missing counts: (4000000 -
// 3000000) / 2000000 is half an hour, so 30 minutes. The battery has no "present" file and still
// counts as present.
TEST_F(BatteryUsageSamplerTests, AChargingBatteryOnMainsEstimatesTheTimeToFull) {
  supply("ADP1", {{"type", "Mains"}, {"online", "1"}});
  supply("BAT0", {{"type", "Battery"},
                  {"status", "Charging"},
                  {"charge_now", "3000000"},
                  {"charge_full", "4000000"},
                  {"current_now", "2000000"}});
  EXPECT_EQ(sample(), expected(0.75, true, true, std::nullopt, 30));
}

TEST_F(BatteryUsageSamplerTests, TheBatterysOwnEstimatesComeFirstAndAFullBatteryIsWhole) {
  // With no energy figures the percentage gives 0.64, and the battery's own 5400 seconds become 90
  // minutes.
  supply("BAT0", {{"type", "Battery"},
                  {"status", "Discharging"},
                  {"capacity", "64"},
                  {"time_to_empty_now", "5400"}});
  EXPECT_EQ(sample(), expected(0.64, false, false, 90, std::nullopt))
      << "the state follows the battery's status without a mains supply";

  // The type and the capacity of 64 remain from the first call, yet the energy figures win.
  // 50500000 / 50000000 is 1.01 and must be reported as 1.0.
  supply("BAT0", {{"status", "Full"},
                  {"energy_now", "50500000"},
                  {"energy_full", "50000000"},
                  {"power_now", "0"}});
  // The partial rewrite would otherwise leave the earlier 5400 seconds in the file.
  tree.writeSys("class/power_supply/BAT0/time_to_empty_now", "");
  supply("AC", {{"type", "Mains"}, {"online", "1"}});
  EXPECT_EQ(sample(), expected(1.0, false, true, std::nullopt, std::nullopt));
}

// Charge and time come from sums over the present batteries: 20 + 10 of 40 + 20 gives 0.5, and 30
// at 6 + 4 gives three hours, or 180 minutes. BAT0's own 60 seconds are ignored.
TEST_F(BatteryUsageSamplerTests, TwoBatteriesReadAsOneWithSummedFigures) {
  supply("AC", {{"type", "Mains"}, {"online", "0"}});
  supply("BAT0", {{"type", "Battery"},
                  {"status", "Discharging"},
                  {"energy_now", "20000000"},
                  {"energy_full", "40000000"},
                  {"power_now", "6000000"},
                  {"time_to_empty_now", "60"}});
  supply("BAT1", {{"type", "Battery"},
                  {"status", "Not charging"},
                  {"energy_now", "10000000"},
                  {"energy_full", "20000000"},
                  {"power_now", "4000000"}});
  // Marked absent and without figures, it must not disturb the sums.
  supply("BAT2", {{"type", "Battery"}, {"present", "0"}});
  EXPECT_EQ(sample(), expected(0.5, false, false, 180, std::nullopt))
      << "30 Wh of 60 Wh at 10 W; a single battery's own estimate does not stand for both";

  // BAT0 still says "Discharging" at 6 W. Power is summed whatever the direction, so the missing
  // 30 Wh at 6 + 14 = 20 W takes 1.5 hours, or 90 minutes.
  supply("AC", {{"online", "1"}});
  supply("BAT1", {{"status", "Charging"}, {"power_now", "14000000"}});
  EXPECT_EQ(sample(), expected(0.5, true, true, std::nullopt, 90)) << "charging when any charges";
}

// (80 + 40) / 2 is 60 percent. With neither a status nor a mains supply, charging and AC stay
// unknown rather than false.
TEST_F(BatteryUsageSamplerTests, CombinedPercentagesAverageWhenNoEnergyIsGiven) {
  supply("BAT0", {{"type", "Battery"}, {"capacity", "80"}});
  supply("BAT1", {{"type", "Battery"}, {"capacity", "40"}});
  EXPECT_EQ(sample(), expected(0.6, std::nullopt, std::nullopt, std::nullopt, std::nullopt));
}

TEST_F(BatteryUsageSamplerTests, WithoutAPowerSupplyClassThereIsNoBatteryAndWithoutSysNoReading) {
  ::rmdir(tree.path("sys/class/power_supply").c_str());
  // A missing class folder under an existing sys gives an empty list, which is still an answer; a
  // missing sys gives no list.
  EXPECT_EQ(readPowerSources(tree.roots()), std::vector<PowerSourceDescription>{});
  EXPECT_FALSE(readPowerSources(SystemRoots::under(tree.path("missing"))));
  // Built by hand because sample() reads the fixture's own tree.
  const auto sampler =
      makeSampler<BatteryUsageSampler>(15, "test.battery", recorder.callback(), time.environment(),
                                       SystemRoots::under(tree.path("missing")));
  sampler->start();
  sampler->waitUntilIdle();
  // The failure is itself published, as one empty optional, so a listener hears that there is no
  // reading.
  EXPECT_EQ(recorder.values(), (std::vector<std::optional<BatteryInfo>>{std::nullopt}));
}

// Runs against the real system, so it checks only what must hold on any machine: one publication,
// the freshness limit, and a charge between 0 and 1 if there is one.
TEST(BatteryMachineTests, ThisMachinesPowerSourcesReadWithoutFailing) {
  testing::PublicationRecorder<BatteryInfo> recorder;
  const testing::VirtualTime time;
  const auto sampler = makeSampler<BatteryUsageSampler>(15, "test.battery", recorder.callback(),
                                                        time.environment(), SystemRoots::machine());
  sampler->start();
  sampler->waitUntilIdle();
  ASSERT_EQ(recorder.count(), 1u);
  // An empty reading is accepted, since the hardware is not known beforehand.
  if (const std::optional<BatteryInfo> info = recorder.last()) {
    EXPECT_EQ(info->freshnessLimit, 30);
    if (info->charge) {
      EXPECT_GE(*info->charge, 0);
      EXPECT_LE(*info->charge, 1);
    }
  }
}

}  // namespace
}  // namespace corvane
