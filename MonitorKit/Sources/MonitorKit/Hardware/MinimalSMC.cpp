/*
 * Turns sensor values into a sorted list of plausible readings, and separately decodes raw typed
 * SMC bytes into numbers. sample() takes one HwmonSensors snapshot and hands readings() a lookup
 * into it; readings() knows its source only as a function from key to value. Values outside the
 * limits below are dropped without notice rather than clipped. typeString() gives the type names
 * in the trimmed form that decode() expects.
 */
#include <algorithm>
#include <bit>
#include <cmath>
#include <set>

#include <MonitorKit/Hardware/HwmonSensors.hpp>
#include <MonitorKit/Hardware/MinimalSMC.hpp>

namespace corvane::MinimalSMC {
namespace {

// Both ends are included. The lower limit also removes sensors that report 0 for "no reading".
constexpr double lowestTemperature = 5;
constexpr double highestTemperature = 120;
constexpr double mostFans = 8;
constexpr double fastestFan = 30'000;

// The first byte is the highest: 01 2C gives 300. The result holds four bytes at most; decode()
// passes no more.
std::uint32_t bigEndian(std::span<const std::uint8_t> bytes) {
  std::uint32_t value = 0;
  for (const std::uint8_t byte : bytes) {
    value = (value << 8) | byte;
  }
  return value;
}

// Needs exactly two bytes; the cast to 16 bits restores the sign. With scale 256, 2D 80 gives
// 11648 / 256 = 45.5 and FF 00 gives -1.
double signedFixedPoint(std::span<const std::uint8_t> bytes, double scale) {
  return static_cast<std::int16_t>(bigEndian(bytes)) / scale;
}

// Reads four bytes without checking the length, which decode() has done. 00 00 20 42 gives 40.0;
// infinities and NaN give nothing.
std::optional<double> littleEndianFloat(std::span<const std::uint8_t> bytes) {
  const std::uint32_t bits =
      static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
      static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
  const auto value = std::bit_cast<float>(bits);
  if (!std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

// Unpacks four characters, highest byte first: 0x73703738 gives "sp78". Padding is trimmed at both
// ends, so "flt " becomes "flt"; a byte outside ASCII makes the whole result empty.
std::string typeString(std::uint32_t code) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const auto byte = static_cast<unsigned char>((code >> shift) & 0xFF);
    if (byte > 0x7F) {
      return {};
    }
    text.push_back(static_cast<char>(byte));
  }
  // The explicit length keeps the NUL in the set; a plain literal would end at it and be empty.
  const std::size_t first = text.find_first_not_of(std::string_view("\0 ", 2));
  if (first == std::string::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(std::string_view("\0 ", 2)) - first + 1);
}

// Type and size must both fit, otherwise there is no value. For "fpe2", 13 88 gives 5000 * 0.25 =
// 1250.
std::optional<double> decode(std::string_view type, std::span<const std::uint8_t> bytes) {
  const std::size_t count = bytes.size();
  if (type == "sp78" && count == 2) {
    return signedFixedPoint(bytes, 256);
  }
  if (type == "sp87" && count == 2) {
    return signedFixedPoint(bytes, 128);
  }
  if (type == "sp96" && count == 2) {
    return signedFixedPoint(bytes, 64);
  }
  if (type == "fpe2" && count == 2) {
    return bigEndian(bytes) * 0.25;
  }
  if (type == "flt" && count == 4) {
    return littleEndianFloat(bytes);
  }
  if ((type == "ui8" && count == 1) || (type == "ui16" && count == 2) ||
      (type == "ui32" && count == 4)) {
    return bigEndian(bytes);
  }
  return std::nullopt;
}

std::vector<SensorReading> readings(const ValueSource& source) {
  std::vector<SensorReading> result;
  std::set<std::string_view> taken;
  for (const TemperatureKey& row : temperatureKeys) {
    if (taken.contains(row.key)) {
      continue;
    }
    const std::optional<double> value = source(row.key);
    if (!value || !std::isfinite(*value) || *value < lowestTemperature ||
        *value > highestTemperature) {
      continue;
    }
    // Marked only once a value is accepted, so a later row with the same key still gets its chance
    // after a rejected one.
    taken.insert(row.key);
    result.push_back(
        {std::string(row.key), std::string(row.name), *value, "°C", std::string(row.group)});
  }

  const std::optional<double> fans = source("FNum");
  // A count that is not whole or is above the limit drops all fans: 9 lists none, not eight.
  if (fans && std::isfinite(*fans) && *fans >= 0 && *fans <= mostFans &&
      std::floor(*fans) == *fans) {
    for (int index = 0; index < static_cast<int>(*fans); ++index) {
      const std::string key = "F" + std::to_string(index) + "Ac";
      const std::optional<double> speed = source(key);
      // A fan at 0 RPM is kept, as it may simply stand still. A missing speed leaves a gap:
      // without F1Ac the list has Fan 1 and Fan 3.
      if (speed && std::isfinite(*speed) && *speed >= 0 && *speed <= fastestFan) {
        result.push_back({key, "Fan " + std::to_string(index + 1), *speed, "RPM", "Fans"});
      }
    }
  }

  // Orders by group, then highest value first, then key, so equal values do not swap places
  // between samples. NaN was filtered out above; it would break the ordering that the sort
  // requires.
  std::stable_sort(result.begin(), result.end(),
                   [](const SensorReading& a, const SensorReading& b) {
                     if (a.group != b.group) {
                       return a.group < b.group;
                     }
                     if (a.value != b.value) {
                       return a.value > b.value;
                     }
                     return a.key < b.key;
                   });
  return result;
}

// The lambda's reference to `sensors` is good because readings() finishes before this returns.
// Available sensors may still give an empty list when no value passes the limits.
Sample sample(const SystemRoots& roots) {
  const HwmonSensors sensors = HwmonSensors::read(roots);
  if (!sensors.isAvailable()) {
    return {};
  }
  return {true, readings([&sensors](std::string_view key) { return sensors.value(key); })};
}

}  // namespace corvane::MinimalSMC
