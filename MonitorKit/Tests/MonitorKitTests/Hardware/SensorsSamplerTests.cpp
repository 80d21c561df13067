/*
 * Checks the path from raw sensor data to the list of readings that a sampler publishes.
 * MinimalSMC decodes typed bytes and turns any key lookup into a filtered, sorted list.
 * HwmonSensors answers the same kind of keys from kernel files: hwmon chips, thermal zones and
 * batteries. SensorsSampler reads those sources when started and again as virtual time passes, so
 * tests wait until it is idle before looking at the recorder. The last test does the same on the
 * real machine.
 */
#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <MonitorKit/Detail/MonitorJson.hpp>
#include <MonitorKit/Hardware/HwmonSensors.hpp>
#include <MonitorKit/Hardware/MinimalSMC.hpp>
#include <MonitorKit/Hardware/SensorReading.hpp>
#include <MonitorKit/Hardware/SensorsSampler.hpp>

#include "SamplingHarness.hpp"

namespace corvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Shifting the bits gives the lowest byte first whatever the host's own byte order: 1500 is
// 0x44BB8000 and becomes 00 80 BB 44.
Bytes littleEndian(float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  return {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
          static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
}

TEST(MinimalSMCTests, DecodesEachTypeOnlyAtItsOwnSize) {
  struct Case {
    std::string_view type;
    Bytes bytes;
    // No value means that the decoder must refuse the bytes.
    std::optional<double> value;
  };
  // Fixed-point values are big-endian, and the last digit of the type gives the number of fraction
  // bits. For sp78, 0x2D80 is 11648, and 11648 / 256 is 45.5; for fpe2, 0x1F40 is 8000, and 8000 /
  // 4 is 2000. Only flt is little-endian. One byte too many or too few, an infinite or NaN float,
  // and an unknown type all give no value.
  const std::vector<Case> cases = {
      {"sp78", {0x2D, 0x80}, 45.5},
      {"sp78", {0xFF, 0x00}, -1},
      {"sp87", {0x01, 0x00}, 2},
      {"sp96", {0x01, 0x00}, 4},
      {"fpe2", {0x1F, 0x40}, 2000},
      {"flt", littleEndian(1500.0F), 1500},
      {"flt", littleEndian(std::numeric_limits<float>::infinity()), std::nullopt},
      {"flt", littleEndian(std::numeric_limits<float>::quiet_NaN()), std::nullopt},
      {"ui8", {0xFE}, 254},
      {"ui16", {0x01, 0x02}, 258},
      {"ui16", {0x01}, std::nullopt},
      {"ui32", {0x00, 0x01, 0x00, 0x00}, 65536},
      {"sp78", {0x2D, 0x80, 0x00}, std::nullopt},
      {"flag", {0x01}, std::nullopt},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(MinimalSMC::decode(test.type, test.bytes), test.value) << test.type;
  }
}

TEST(MinimalSMCTests, TypeCodesReadAsTrimmedAscii) {
  // The first character lands in the highest byte. Each one goes through unsigned char first,
  // because a negative char such as '\x80' would otherwise spread its sign over the higher bits.
  const auto code = [](char a, char b, char c, char d) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(a)) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(d));
  };
  EXPECT_EQ(MinimalSMC::typeString(code('f', 'l', 't', ' ')), "flt");
  EXPECT_EQ(MinimalSMC::typeString(code('s', 'p', '7', '8')), "sp78");
  // Zero bytes are trimmed like spaces, at the front as well as the end.
  EXPECT_EQ(MinimalSMC::typeString(code('\0', 'u', 'i', '8')), "ui8");
  EXPECT_EQ(MinimalSMC::typeString(code(' ', '\0', ' ', '\0')), "");
  // One character outside ASCII empties the whole text instead of being skipped.
  EXPECT_EQ(MinimalSMC::typeString(code('u', '\x80', '1', '6')), "") << "not ASCII";
}

// Plays the part of the hardware: a key missing from the map answers with no value, like a sensor
// the machine lacks. The key is copied into a string because this map's find does not accept a
// string_view.
std::vector<SensorReading> readingsOf(const std::map<std::string, double>& values) {
  return MinimalSMC::readings([&values](std::string_view key) -> std::optional<double> {
    const auto found = values.find(std::string(key));
    return found == values.end() ? std::nullopt : std::optional(found->second);
  });
}

// Keeps the order of the readings, so comparing the keys also checks the sorting.
std::vector<std::string> keysOf(const std::vector<SensorReading>& readings) {
  std::vector<std::string> keys;
  for (const SensorReading& reading : readings) {
    keys.push_back(reading.key);
  }
  return keys;
}

TEST(MinimalSMCTests, TakesPlausibleTemperaturesAndSortsByGroupValueAndKey) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The pairs 4.9 and 5, and 120 and 120.5, pin the accepted range to 5 through 120 with both ends
  // included.
  const std::vector<SensorReading> readings = readingsOf({
      {"TC0P", 4.9},
      {"TC0D", 120.5},
      {"TC0E", 5},
      {"TC0F", 120},
      {"Tg0P", 50},
      {"TG0P", 50},
      {"TGDD", nan},
      {"Th0H", 40},
      {"Ts0P", 35},
      {"TB0T", 30},
      {"TX0Z", 60},  // not in the table
  });
  // TG0P comes before Tg0P at the same 50 degrees because capital letters sort before small ones.
  EXPECT_EQ(keysOf(readings),
            (std::vector<std::string>{"TC0F", "TC0E", "TG0P", "Tg0P", "Th0H", "Ts0P", "TB0T"}))
      << "CPU first, highest first, equal values by key; 4.9, 120.5 and NaN left out";
  EXPECT_EQ(readings[0], (SensorReading{"TC0F", "CPU diode filtered", 120, "°C", "CPU"}));
  EXPECT_EQ(readings[6], (SensorReading{"TB0T", "Battery", 30, "°C", "System"}));
}

TEST(MinimalSMCTests, ReadsFansUpToAWholeCountOfEight) {
  // The map is taken by value, so the fan count can be added without touching the caller's data.
  const auto fans = [](double count, std::map<std::string, double> values) {
    values["FNum"] = count;
    return readingsOf(values);
  };
  const std::vector<SensorReading> two = fans(2, {{"F0Ac", 1200}, {"F1Ac", 1350}});
  // Keys count fans from 0 and names from 1, and the faster fan is listed first.
  EXPECT_EQ(two, (std::vector<SensorReading>{{"F1Ac", "Fan 2", 1350, "RPM", "Fans"},
                                             {"F0Ac", "Fan 1", 1200, "RPM", "Fans"}}));

  // 30001 is refused as a speed, while 0 is kept as a fan standing still. F3Ac has a good value
  // but lies beyond the count of 3, so it is not listed.
  const std::vector<SensorReading> gaps =
      fans(3, {{"F0Ac", 900}, {"F1Ac", 30001}, {"F2Ac", 0}, {"F3Ac", 500}});
  EXPECT_EQ(keysOf(gaps), (std::vector<std::string>{"F0Ac", "F2Ac"}));
  EXPECT_EQ(gaps[1].name, "Fan 3") << "a failed fan keeps the numbering of the others";

  // A count that is fractional, above eight, negative or infinite drops all fans; it is not
  // rounded or clamped to a usable number.
  for (const double count : {2.5, 9.0, -1.0, std::numeric_limits<double>::infinity()}) {
    EXPECT_TRUE(fans(count, {{"F0Ac", 1200}, {"F1Ac", 1350}}).empty()) << count;
  }
  EXPECT_TRUE(readingsOf({{"F0Ac", 1200}}).empty()) << "no fan count";
}

TEST(SensorReadingTests, EncodesExactlyItsFiveFieldsAndDecodesThemStrictly) {
  const SensorReading reading{"TC0P", "CPU proximity", 48.5, "°C", "CPU"};
  // Comparing parsed JSON leaves the order of the fields open but still catches a missing or extra
  // one.
  const nlohmann::json json = nlohmann::json::parse(reading.jsonText());
  EXPECT_EQ(json,
            nlohmann::json::parse(
                R"({"key":"TC0P","name":"CPU proximity","value":48.5,"unit":"°C","group":"CPU"})"));
  EXPECT_EQ(SensorReading::fromJSON(reading.jsonText()).value(), reading);

  // In turn: no group, a number given as text, a boolean value, a numeric key, and an array in
  // place of an object. None may be converted silently.
  for (const char* broken : {
           R"({"key":"TC0P","name":"CPU proximity","value":48.5,"unit":"°C"})",
           R"({"key":"TC0P","name":"CPU proximity","value":"48.5","unit":"°C","group":"CPU"})",
           R"({"key":"TC0P","name":"CPU proximity","value":true,"unit":"°C","group":"CPU"})",
           R"({"key":7,"name":"CPU proximity","value":48.5,"unit":"°C","group":"CPU"})",
           R"([1,2])",
       }) {
    const Result<SensorReading> decoded = SensorReading::fromJSON(broken);
    // Stops the test on an unexpected success, since the next line reads the error.
    ASSERT_FALSE(decoded.hasValue()) << broken;
    EXPECT_EQ(decoded.error().domain, jsonErrorDomain);
  }
}

// Builds hwmon chips, thermal zones and batteries as files, then reads them back as sensor keys.
// The tree starts empty for each test.
class HwmonSensorsTests : public ::testing::Test {
 protected:
  testing::KernelTree tree;

  // A hwmon chip with temperatures given as {index, label, milli-degrees} (an empty label
  // writes no label file).
  struct Input {
    int index;
    std::string label;
    // Text that goes into the file as it is: thousandths of a degree for temperatures, plain
    // revolutions per minute for fans.
    std::string value;
  };
  // The number becomes part of the folder name and so decides the chip's place in the order.
  // Labels are written for temperatures only; a fan's label is ignored.
  void chip(int number, const std::string& name, const std::vector<Input>& temperatures,
            const std::vector<Input>& fans = {}) const {
    const std::string folder = "class/hwmon/hwmon" + std::to_string(number) + "/";
    tree.writeSys(folder + "name", name + "\n");
    for (const Input& input : temperatures) {
      const std::string prefix = folder + "temp" + std::to_string(input.index);
      tree.writeSys(prefix + "_input", input.value + "\n");
      if (!input.label.empty()) {
        tree.writeSys(prefix + "_label", input.label + "\n");
      }
    }
    for (const Input& input : fans) {
      tree.writeSys(folder + "fan" + std::to_string(input.index) + "_input", input.value + "\n");
    }
  }

  void zone(int number, const std::string& type, const std::string& milliDegrees) const {
    const std::string folder = "class/thermal/thermal_zone" + std::to_string(number) + "/";
    tree.writeSys(folder + "type", type + "\n");
    tree.writeSys(folder + "temp", milliDegrees + "\n");
  }

  // Reads the tree afresh on each call, so files added between two calls count. Only the listed
  // keys are asked for, and a sensor under another key goes unnoticed here.
  [[nodiscard]] std::map<std::string, double> answers() const {
    const HwmonSensors sensors = HwmonSensors::read(tree.roots());
    std::map<std::string, double> found;
    for (const std::string key : {"TC0P", "TC0D", "TC0E", "TC0F", "Tg0P", "TG0P", "TGDD", "TCGC",
                                  "Th0H", "Ts0P", "TB0T", "FNum", "F0Ac", "F1Ac", "F2Ac"}) {
      if (const std::optional<double> value = sensors.value(key)) {
        found[key] = *value;
      }
    }
    return found;
  }
};

TEST_F(HwmonSensorsTests, AnIntelLaptopAnswersProcessorGraphicsBoardBatteryAndFanKeys) {
  chip(0, "acpitz", {{1, "", "27800"}});
  // The package sensor answers TC0P, and the hottest core answers TC0D: 55 from Core 1, not 50
  // from Core 0.
  chip(1, "coretemp",
       {{1, "Package id 0", "52000"}, {2, "Core 0", "50000"}, {3, "Core 1", "55000"}});
  // The edge sensor answers TG0P and the junction sensor TGDD; the memory's 70 degrees appear
  // under none of the keys asked for.
  chip(2, "amdgpu", {{1, "edge", "61000"}, {2, "junction", "68000"}, {3, "mem", "70000"}},
       {{1, "", "1200"}});
  chip(3, "thinkpad", {}, {{1, "", "2400"}});
  // A folder where a file belongs makes the fan exist but fail to read. It still takes number 2,
  // so the next fan becomes F3Ac and FNum is 4.
  tree.makeSysFolder("class/hwmon/hwmon3/fan2_input");  // unreadable
  // Number 10 tells numeric order from text order, in which hwmon10 would come before hwmon2 and
  // shift the fan keys.
  chip(10, "nvme", {{1, "Composite", "40000"}}, {{1, "", "800"}});
  tree.writeSys("class/power_supply/BAT0/type", "Battery\n");
  // Batteries report tenths of a degree, so 301 means 30.1.
  tree.writeSys("class/power_supply/BAT0/temp", "301\n");
  tree.writeSys("class/power_supply/hidpp_battery_0/type", "Battery\n");
  // The scope Device marks the battery of an attached device, so its 25 degrees must not replace
  // the machine's own reading.
  tree.writeSys("class/power_supply/hidpp_battery_0/scope", "Device\n");
  tree.writeSys("class/power_supply/hidpp_battery_0/temp", "250\n");

  EXPECT_EQ(answers(), (std::map<std::string, double>{{"TC0P", 52},
                                                      {"TC0D", 55},
                                                      {"TG0P", 61},
                                                      {"TGDD", 68},
                                                      {"Th0H", 27.8},
                                                      {"TB0T", 30.1},
                                                      {"FNum", 4},
                                                      {"F0Ac", 1200},
                                                      {"F1Ac", 2400}}))
      << "fans in chip order, hwmon10 after hwmon3; the unreadable third fan keeps its number";
  // Asked for on its own because the list in answers ends at F2Ac.
  EXPECT_EQ(HwmonSensors::read(tree.roots()).value("F3Ac"), 800);

  testing::PublicationRecorder<std::vector<SensorReading>> recorder;
  const testing::VirtualTime time;
  const auto sampler = makeSampler<SensorsSampler>(5, "test.sensors", recorder.callback(),
                                                   time.environment(), tree.roots());
  EXPECT_FALSE(sampler->isAvailable()) << "before the first read";
  sampler->start();
  sampler->waitUntilIdle();
  EXPECT_TRUE(sampler->isAvailable());
  ASSERT_TRUE(recorder.last());
  // The published order is processor, fans, graphics, then system, with the highest value first in
  // each group. F2Ac is missing because it could not be read.
  EXPECT_EQ(keysOf(*recorder.last()),
            (std::vector<std::string>{"TC0D", "TC0P", "F1Ac", "F0Ac", "F3Ac", "TGDD", "TG0P",
                                      "TB0T", "Th0H"}));
}

TEST_F(HwmonSensorsTests, AnAmdProcessorPrefersTdieOverTctlAndTakesItsHottestCcd) {
  chip(0, "k10temp", {{1, "Tctl", "75000"}, {3, "Tccd1", "60000"}, {4, "Tccd2", "66500"}});
  // Tctl answers TC0P as long as there is no Tdie, and TC0D takes 66.5 as the higher of the two
  // Tccd values. The fan count is a real 0, not a missing answer.
  EXPECT_EQ(answers(), (std::map<std::string, double>{{"TC0P", 75}, {"TC0D", 66.5}, {"FNum", 0}}));
  // Adding Tdie to the same chip changes the answer from 75 to 65, although Tctl is still there
  // and hotter.
  tree.writeSys("class/hwmon/hwmon0/temp2_input", "65000\n");
  tree.writeSys("class/hwmon/hwmon0/temp2_label", "Tdie\n");
  EXPECT_EQ(answers().at("TC0P"), 65);
}

TEST_F(HwmonSensorsTests, OtherGraphicsDriversAndProcessorChipsAnswerTheirFirstSensor) {
  // None of these sensors has a label, so the chip's name alone must decide which key it answers.
  chip(0, "cpu_thermal", {{1, "", "48000"}});
  chip(1, "nouveau", {{1, "", "57000"}});
  chip(2, "pch_cannonlake", {{1, "", "44000"}});
  EXPECT_EQ(answers(),
            (std::map<std::string, double>{{"TC0P", 48}, {"TG0P", 57}, {"Th0H", 44}, {"FNum", 0}}));
}

TEST_F(HwmonSensorsTests, ThermalZonesAnswerWhatHwmonLeavesOpen) {
  // This zone's type matches no key, so its 20 degrees must not turn up in any answer.
  zone(0, "INT3400 Thermal", "20000");
  zone(1, "x86_pkg_temp", "48000");
  zone(2, "skin_therm", "36000");
  zone(3, "acpitz", "30000");
  chip(0, "radeon", {{1, "", "59000"}});
  // The radeon chip supplies only TG0P; the processor, board and skin values are filled in from
  // the zones.
  EXPECT_EQ(answers(), (std::map<std::string, double>{
                           {"TC0P", 48}, {"TG0P", 59}, {"Th0H", 30}, {"Ts0P", 36}, {"FNum", 0}}));
}

TEST_F(HwmonSensorsTests, WithoutReadableSourcesTheSamplerPublishesAnEmptyList) {
  // A chip folder with a name but no input files offers nothing to read.
  tree.writeSys("class/hwmon/hwmon0/name", "acpi_fan\n");
  // The battery has a readable temperature, yet it does not make the sensors available by itself.
  tree.writeSys("class/power_supply/BAT0/type", "Battery\n");
  tree.writeSys("class/power_supply/BAT0/temp", "301\n");
  EXPECT_FALSE(HwmonSensors::read(tree.roots()).isAvailable());

  testing::PublicationRecorder<std::vector<SensorReading>> recorder;
  const testing::VirtualTime time;
  const auto sampler = makeSampler<SensorsSampler>(5, "test.sensors", recorder.callback(),
                                                   time.environment(), tree.roots());
  sampler->start();
  sampler->waitUntilIdle();
  EXPECT_FALSE(sampler->isAvailable());
  // Exactly one publication is expected, holding an empty list, so receivers can tell "no sensors"
  // from "not read yet".
  EXPECT_EQ(recorder.values(),
            (std::vector<std::optional<std::vector<SensorReading>>>{std::vector<SensorReading>{}}));

  chip(1, "coretemp", {{1, "Package id 0", "52000"}});
  // Five seconds is the sampler's interval, so this step brings on one more read, which finds the
  // new chip.
  time.advance(std::chrono::seconds(5), *sampler);
  EXPECT_TRUE(sampler->isAvailable()) << "availability follows every read";
  // Once the chip makes the sensors available, the battery that was there all along is listed too.
  EXPECT_EQ(keysOf(*recorder.last()), (std::vector<std::string>{"TC0P", "TB0T"}));
}

// The host may have no sensors at all, as in many virtual machines, so only rules that hold for
// every list are checked.
TEST(SensorsMachineTests, ThisMachinesSensorsReadWithoutFailing) {
  testing::PublicationRecorder<std::vector<SensorReading>> recorder;
  const testing::VirtualTime time;
  const auto sampler = makeSampler<SensorsSampler>(5, "test.sensors", recorder.callback(),
                                                   time.environment(), SystemRoots::machine());
  sampler->start();
  sampler->waitUntilIdle();
  ASSERT_TRUE(recorder.last()) << "always a list";
  if (!sampler->isAvailable()) {
    // An unavailable source must go with an empty list, never with leftover readings.
    EXPECT_TRUE(recorder.last()->empty());
  }
  const std::vector<SensorReading> published =
      recorder.last().value_or(std::vector<SensorReading>{});
  for (const SensorReading& reading : published) {
    // NaN or infinity from a real driver must have been filtered out before publication.
    EXPECT_TRUE(std::isfinite(reading.value)) << reading.key;
  }
}

}  // namespace
}  // namespace corvane
