// The sensor key table and the rules that turn sensor values into readings: which temperature
// keys are read and under which name and group, the plausible ranges, the fan keys and the sort
// order. Values come from a value source that answers a four-character key; on this machine
// that is HwmonSensors (hwmon and thermal zones). decode() and typeString() read the raw
// value encodings that controller firmware uses for these keys.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <MonitorKit/Hardware/SensorReading.hpp>
#include <MonitorKit/Sampling/SystemRoots.hpp>

namespace corvane::MinimalSMC {

struct TemperatureKey {
  std::string_view key;
  std::string_view name;
  std::string_view group;
};

// Read in this order. Keys are case-sensitive: "Tg0P" and "TG0P" are two keys.
inline constexpr std::array<TemperatureKey, 11> temperatureKeys = {{
    {"TC0P", "CPU proximity", "CPU"},
    {"TC0D", "CPU die", "CPU"},
    {"TC0E", "CPU diode virtual", "CPU"},
    {"TC0F", "CPU diode filtered", "CPU"},
    {"Tg0P", "GPU proximity", "GPU"},
    {"TG0P", "GPU proximity", "GPU"},
    {"TGDD", "GPU die", "GPU"},
    {"TCGC", "GPU core", "GPU"},
    {"Th0H", "Heatsink", "System"},
    {"Ts0P", "Skin", "System"},
    {"TB0T", "Battery", "System"},
}};

// The value of a key, or nothing when the source does not know it or cannot read it.
using ValueSource = std::function<std::optional<double>(std::string_view key)>;

// A four-character type code as text: its bytes most significant first, read as ASCII (empty
// when a byte is not ASCII), without leading and trailing NULs and spaces ("flt " is "flt").
[[nodiscard]] std::string typeString(std::uint32_t code);

// The value of `bytes` encoded as `type`: "sp78", "sp87", "sp96" (signed big-endian fixed point),
// "fpe2" (unsigned, quarters), "flt" (little-endian float, finite only), "ui8", "ui16", "ui32"
// (unsigned big-endian). Nothing for another type or a byte count the type does not have.
[[nodiscard]] std::optional<double> decode(std::string_view type,
                                           std::span<const std::uint8_t> bytes);

// Temperatures between 5 and 120 °C of the key table, then fan speeds between 0 and 30,000 RPM
// of fans 0 to FNum - 1 (FNum a whole number from 0 to 8, else no fans), sorted stably by
// group, then value (highest first), then key.
[[nodiscard]] std::vector<SensorReading> readings(const ValueSource& source);

struct Sample {
  // At least one hardware sensor source could be read.
  bool available = false;
  // Empty when not available.
  std::vector<SensorReading> readings;
};

// One measurement of the machine's sensors under `roots`.
[[nodiscard]] Sample sample(const SystemRoots& roots);

}  // namespace corvane::MinimalSMC
