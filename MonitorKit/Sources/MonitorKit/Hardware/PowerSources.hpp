// The machine's power sources as descriptions in the shape the battery parser reads: text keys
// ("Type", "Is Present", "Current Capacity", "Max Capacity", "Is Charging", "Power Source
// State", "Time to Empty", "Time to Full Charge") with typed values, built from
// sys/class/power_supply.
//
// System batteries become "InternalBattery" descriptions (batteries of attached devices, scope
// "Device", are left out), UPS supplies "UPS" descriptions. Several present batteries are
// combined into one description first (energy or charge now and full summed, charging when any
// charges, times from the summed power), so a machine with two batteries reads as one battery.
// "Power Source State" comes from the mains and USB power supplies, else from the battery
// status.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <MonitorKit/Sampling/SystemRoots.hpp>

namespace corvane {

// A value as a power source description holds it. Booleans and numbers are distinct kinds: a
// number 1 is not true.
using PowerSourceValue = std::variant<bool, std::int64_t, double, std::string>;
using PowerSourceDescription = std::map<std::string, PowerSourceValue, std::less<>>;

// The descriptions of sys/class/power_supply under `roots`: the combined present batteries,
// then one per battery that is not present, then one per UPS. An empty list when the machine
// has no power supply folder; nothing when sys/class itself cannot be read.
[[nodiscard]] std::optional<std::vector<PowerSourceDescription>> readPowerSources(
    const SystemRoots& roots);

}  // namespace corvane
