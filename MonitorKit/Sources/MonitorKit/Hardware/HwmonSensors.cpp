/*
 * Takes one snapshot of the sysfs sensors and turns it into answers by sensor key. read() first
 * gathers hwmon chips and thermal zones into plain lists, then runs a rule for each key over them
 * and stores the results in a map; value() only looks into that map and touches no file. A rule is
 * a chain of candidates in order of preference, built from firstTemperature(), firstZone() and
 * firstOf(). Where several sensors fit equally well, the order in which the folders were listed
 * decides, except for the hottest core. A rule without a match leaves its key out of the map.
 */
#include <algorithm>
#include <array>
#include <vector>

#include <MonitorKit/Detail/KernelFiles.hpp>
#include <MonitorKit/Hardware/HwmonSensors.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane {
namespace {

// One readable tempN_input: `index` is the N of the file name, and `label` is empty when no label
// text could be read.
struct Temperature {
  std::uint32_t index = 0;
  std::string label;
  double celsius = 0;
};

// One hwmon folder. `name` is empty when it could not be read, so such a chip fails every test by
// chip name but can still match by label.
struct Chip {
  std::string name;
  // Readable inputs only.
  std::vector<Temperature> temperatures;
  // Every fan input, readable or not, so fan numbers stay those of the chips.
  std::vector<std::optional<double>> fans;
};

// One thermal zone with a readable temperature; `type` is empty when it could not be read.
struct ThermalZone {
  std::string type;
  double celsius = 0;
};

using TemperatureTest = std::function<bool(const Chip&, const Temperature&)>;

// Compares whole names, so a new processor driver has to be added here before the package fallback
// can see it.
bool isProcessorChip(std::string_view name) {
  static constexpr std::array<std::string_view, 6> names = {
      "coretemp", "k10temp", "k8temp", "zenpower", "via_cputemp", "cpu_thermal"};
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Matches anywhere in the text and in any case: "CPU Skin" counts as well as "skin_temp".
bool mentionsSkinOrAmbient(std::string_view text) {
  const std::string lower = Text::lowercased(text);
  return lower.find("skin") != std::string::npos || lower.find("ambient") != std::string::npos;
}

// A file holding 45500 gives 45.5. Nothing is returned when no integer could be read, which
// callers take as "no such sensor" rather than as 0 degrees.
std::optional<double> milliDegrees(const std::string& path) {
  const std::optional<std::int64_t> value = KernelFiles::integer(path);
  if (!value) {
    return std::nullopt;
  }
  return static_cast<double>(*value) / 1000.0;
}

// Temperatures and fans treat a failed read differently: a temperature is dropped, because it is
// found again by label or index, while a fan keeps its place, because its position becomes its
// number.
Chip readChip(const std::string& folder) {
  Chip chip;
  chip.name = KernelFiles::trimmedText(folder + "/name").value_or("");
  for (const KernelFiles::NumberedName& input :
       KernelFiles::numberedNames(folder, "temp", "_input")) {
    // The input and its label share this prefix: number 3 reads temp3_input and temp3_label.
    const std::string prefix = folder + "/temp" + std::to_string(input.number);
    if (const std::optional<double> celsius = milliDegrees(prefix + "_input")) {
      chip.temperatures.push_back(
          {input.number, KernelFiles::trimmedText(prefix + "_label").value_or(""), *celsius});
    }
  }
  for (const KernelFiles::NumberedName& input :
       KernelFiles::numberedNames(folder, "fan", "_input")) {
    const std::optional<std::int64_t> speed = KernelFiles::integer(folder + "/" + input.name);
    // An unreadable fan leaves an empty slot. Without it the fans after it would move down by one
    // and answer to the wrong "F<i>Ac" key.
    chip.fans.push_back(speed ? std::optional<double>(static_cast<double>(*speed)) : std::nullopt);
  }
  return chip;
}

// The order of this list matters to callers: firstTemperature() and graphicsEdge() take the first
// match in it, and the fan numbers run through it.
std::vector<Chip> readChips(const SystemRoots& roots) {
  const std::string folder = roots.sysPath("class/hwmon");
  std::vector<Chip> chips;
  for (const KernelFiles::NumberedName& entry : KernelFiles::numberedNames(folder, "hwmon")) {
    chips.push_back(readChip(folder + "/" + entry.name));
  }
  return chips;
}

// A zone whose temperature cannot be read is left out, so a non-empty list by itself shows that
// something was readable.
std::vector<ThermalZone> readThermalZones(const SystemRoots& roots) {
  const std::string folder = roots.sysPath("class/thermal");
  std::vector<ThermalZone> zones;
  for (const KernelFiles::NumberedName& entry :
       KernelFiles::numberedNames(folder, "thermal_zone")) {
    const std::string zone = folder + "/" + entry.name;
    if (const std::optional<double> celsius = milliDegrees(zone + "/temp")) {
      zones.push_back({KernelFiles::trimmedText(zone + "/type").value_or(""), *celsius});
    }
  }
  return zones;
}

// Gives the first battery that has a readable temperature; a battery without one does not end the
// search. The raw value is in tenths, so 312 gives 31.2.
std::optional<double> batteryTemperature(const SystemRoots& roots) {
  const std::string folder = roots.sysPath("class/power_supply");
  for (const std::string& name : KernelFiles::names(folder)) {
    const std::string supply = folder + "/" + name;
    // Scope "Device" marks the battery of a peripheral such as a mouse, which says nothing about
    // the machine. A supply without a readable scope still counts, but one without a readable type
    // does not.
    if (KernelFiles::trimmedText(supply + "/type") != "Battery" ||
        KernelFiles::trimmedText(supply + "/scope") == "Device") {
      continue;
    }
    if (const std::optional<std::int64_t> tenths = KernelFiles::integer(supply + "/temp")) {
      return static_cast<double>(*tenths) / 10.0;
    }
  }
  return std::nullopt;
}

// The first readable temperature, in chip order, that `test` accepts.
std::optional<double> firstTemperature(const std::vector<Chip>& chips,
                                       const TemperatureTest& test) {
  for (const Chip& chip : chips) {
    for (const Temperature& temperature : chip.temperatures) {
      if (test(chip, temperature)) {
        return temperature.celsius;
      }
    }
  }
  return std::nullopt;
}

// Starts from an empty optional rather than 0, so readings below zero compare correctly and "no
// match" stays distinct from any temperature.
std::optional<double> hottestTemperature(const std::vector<Chip>& chips,
                                         const TemperatureTest& test) {
  std::optional<double> hottest;
  for (const Chip& chip : chips) {
    for (const Temperature& temperature : chip.temperatures) {
      if (test(chip, temperature) && (!hottest || temperature.celsius > *hottest)) {
        hottest = temperature.celsius;
      }
    }
  }
  return hottest;
}

// The zone counterpart of firstTemperature(); the test sees the zone's type only.
std::optional<double> firstZone(const std::vector<ThermalZone>& zones,
                                const std::function<bool(std::string_view type)>& test) {
  for (const ThermalZone& zone : zones) {
    if (test(zone.type)) {
      return zone.celsius;
    }
  }
  return std::nullopt;
}

// Calls the candidates from left to right and stops calling them once one has answered, so the
// argument order is the order of preference. Presence is what counts, not the number: a reading of
// 0.0 also ends the search.
template <typename... Candidates>
std::optional<double> firstOf(const Candidates&... candidates) {
  std::optional<double> found;
  ((found = found ? found : candidates()), ...);
  return found;
}

// Goes from the most exact source to the vaguest. Tdie comes before Tctl because Tctl can carry an
// offset on some processors. The fourth step takes any sensor of a processor chip, whatever its
// label, so it must stay behind the labelled ones.
std::optional<double> processorPackage(const std::vector<Chip>& chips,
                                       const std::vector<ThermalZone>& zones) {
  // Builds a candidate for firstOf(). The inner lambda outlives this call, so it copies both
  // views; capturing them by reference would leave it with dangling parameters.
  const auto labelled = [&chips](std::string_view chipName, std::string_view label) {
    return [&chips, chipName, label] {
      return firstTemperature(chips, [&](const Chip& chip, const Temperature& temperature) {
        return chip.name == chipName && temperature.label == label;
      });
    };
  };
  return firstOf(
      labelled("coretemp", "Package id 0"), labelled("k10temp", "Tdie"),
      labelled("k10temp", "Tctl"),
      [&] {
        return firstTemperature(
            chips, [](const Chip& chip, const Temperature&) { return isProcessorChip(chip.name); });
      },
      [&] {
        return firstZone(zones, [](std::string_view type) {
          return type == "x86_pkg_temp" || type == "cpu-thermal" || type == "cpu_thermal";
        });
      });
}

// Accepts either form in a single pass, so chip order decides between two graphics cards. The form
// without a label needs index 1, since a later unlabelled input gives no hint of what it measures.
std::optional<double> graphicsEdge(const std::vector<Chip>& chips) {
  for (const Chip& chip : chips) {
    for (const Temperature& temperature : chip.temperatures) {
      const bool edge =
          (chip.name == "amdgpu" || chip.name == "radeon") && temperature.label == "edge";
      const bool unlabelledFirst = (chip.name == "radeon" || chip.name == "nouveau") &&
                                   temperature.index == 1 && temperature.label.empty();
      if (edge || unlabelledFirst) {
        return temperature.celsius;
      }
    }
  }
  return std::nullopt;
}

// All hwmon chips come before all zones: a pch_ chip therefore wins over an acpitz zone.
std::optional<double> heatsink(const std::vector<Chip>& chips,
                               const std::vector<ThermalZone>& zones) {
  // Serves both chip names and zone types, which carry the same prefix.
  const auto isChipset = [](std::string_view name) { return name.starts_with("pch_"); };
  return firstOf(
      [&] {
        return firstTemperature(
            chips, [](const Chip& chip, const Temperature&) { return chip.name == "acpitz"; });
      },
      [&] {
        return firstTemperature(
            chips, [&](const Chip& chip, const Temperature&) { return isChipset(chip.name); });
      },
      [&] { return firstZone(zones, [](std::string_view type) { return type == "acpitz"; }); },
      [&] { return firstZone(zones, isChipset); });
}

}  // namespace

HwmonSensors HwmonSensors::read(const SystemRoots& roots) {
  const std::vector<Chip> chips = readChips(roots);
  const std::vector<ThermalZone> zones = readThermalZones(roots);
  HwmonSensors sensors;
  // A fan file that exists but cannot be read does not make the sensors available, and neither
  // does a battery temperature on its own.
  sensors.available_ =
      !zones.empty() || std::any_of(chips.begin(), chips.end(), [](const Chip& chip) {
        return !chip.temperatures.empty() ||
               std::any_of(chip.fans.begin(), chip.fans.end(),
                           [](const auto& fan) { return fan.has_value(); });
      });

  // A missing value adds no entry, which is how value() later tells "no sensor" from a reading of
  // 0.
  const auto answer = [&sensors](std::string_view key, std::optional<double> value) {
    if (value) {
      sensors.values_.emplace(std::string(key), *value);
    }
  };
  answer("TC0P", processorPackage(chips, zones));
  // The space in "Core " belongs to the label form "Core 0". The package sensors (Package id,
  // Tdie, Tctl) are not accepted here, so without core labels the key stays unanswered.
  answer("TC0D", hottestTemperature(chips, [](const Chip& chip, const Temperature& temperature) {
           return (chip.name == "coretemp" && temperature.label.starts_with("Core ")) ||
                  (chip.name == "k10temp" && temperature.label.starts_with("Tccd"));
         }));
  answer("TG0P", graphicsEdge(chips));
  answer("TGDD", firstTemperature(chips, [](const Chip& chip, const Temperature& temperature) {
           return chip.name == "amdgpu" && temperature.label == "junction";
         }));
  answer("Th0H", heatsink(chips, zones));
  // Tests sensor labels first and zone types second. Unlabelled sensors cannot match, even if the
  // chip's name would.
  answer("Ts0P", firstOf(
                     [&] {
                       return firstTemperature(chips, [](const Chip&, const Temperature& t) {
                         return mentionsSkinOrAmbient(t.label);
                       });
                     },
                     [&] { return firstZone(zones, mentionsSkinOrAmbient); }));
  answer("TB0T", batteryTemperature(roots));

  // Numbers run on across chips: two fans on the first chip and one on the second become F0Ac,
  // F1Ac and F2Ac. If the second is unreadable, F1Ac is missing but the count is still 3.
  std::size_t fanCount = 0;
  for (const Chip& chip : chips) {
    for (const std::optional<double>& fan : chip.fans) {
      answer("F" + std::to_string(fanCount) + "Ac", fan);
      ++fanCount;
    }
  }
  // Answered even without fans, as 0.
  answer("FNum", static_cast<double>(fanCount));
  return sensors;
}

// The map's transparent comparator lets a string_view be looked up without building a string.
std::optional<double> HwmonSensors::value(std::string_view key) const {
  const auto found = values_.find(key);
  if (found == values_.end()) {
    return std::nullopt;
  }
  return found->second;
}

}  // namespace corvane
