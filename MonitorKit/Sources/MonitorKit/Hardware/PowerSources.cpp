/*
 * Turns the power supply folders of sysfs into battery and UPS descriptions. readPowerSources
 * first reads each folder into a PowerSupply, then picks out the system batteries and hands those
 * present, as pointers, to batteryDescription, which merges them into one description. There store
 * settles on one family of units for amounts and rate, powerSourceState weighs external supplies
 * against battery status, and putMinutes filters the time estimates. Figures that cannot be
 * determined are left out of the description instead of being filled with a default.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <MonitorKit/Detail/KernelFiles.hpp>
#include <MonitorKit/Hardware/PowerSources.hpp>
#include <PlatformKit/FileSystem.hpp>

namespace corvane {
namespace {

// Estimates beyond ten days come from a power draw too small to mean anything.
constexpr double longestEstimateMinutes = 10 * 24 * 60;

// One folder of sys/class/power_supply. Energies in µWh, charges in µAh, power in µW, current in
// µA, voltage in µV, times in seconds.
struct PowerSupply {
  std::string type;
  std::string scope;
  std::optional<std::int64_t> present;
  std::optional<std::int64_t> online;
  std::optional<std::string> status;
  std::optional<std::int64_t> capacity;
  std::optional<std::int64_t> energyNow;
  std::optional<std::int64_t> energyFull;
  std::optional<std::int64_t> chargeNow;
  std::optional<std::int64_t> chargeFull;
  std::optional<std::int64_t> powerNow;
  std::optional<std::int64_t> currentNow;
  std::optional<std::int64_t> voltageNow;
  std::optional<std::int64_t> timeToEmptyNow;
  std::optional<std::int64_t> timeToFullNow;

  [[nodiscard]] bool isSystemBattery() const { return type == "Battery" && scope != "Device"; }
  // A mains or USB supply without an "online" value does not count, so it cannot lead
  // powerSourceState to conclude that the machine runs on battery.
  [[nodiscard]] bool isExternalPower() const {
    return (type == "Mains" || type == "USB") && scope != "Device" && online.has_value();
  }
};

PowerSupply readSupply(const std::string& folder) {
  const auto number = [&folder](const char* name) {
    return KernelFiles::integer(folder + "/" + name);
  };
  PowerSupply supply;
  // A missing type becomes an empty text, which matches no kind of supply, so the folder adds
  // nothing to the result.
  supply.type = KernelFiles::trimmedText(folder + "/type").value_or("");
  // A missing scope also becomes empty and counts as belonging to the machine; only "Device"
  // excludes a supply.
  supply.scope = KernelFiles::trimmedText(folder + "/scope").value_or("");
  supply.present = number("present");
  supply.online = number("online");
  supply.status = KernelFiles::trimmedText(folder + "/status");
  supply.capacity = number("capacity");
  supply.energyNow = number("energy_now");
  supply.energyFull = number("energy_full");
  supply.chargeNow = number("charge_now");
  supply.chargeFull = number("charge_full");
  supply.powerNow = number("power_now");
  supply.currentNow = number("current_now");
  supply.voltageNow = number("voltage_now");
  supply.timeToEmptyNow = number("time_to_empty_now");
  supply.timeToFullNow = number("time_to_full_now");
  return supply;
}

// Sums one figure over every battery; nothing when a battery lacks it.
template <typename Figure>
std::optional<double> sum(const std::vector<const PowerSupply*>& batteries, Figure figure) {
  // An empty list would give 0 rather than nothing; batteryDescription is only called with at
  // least one battery.
  double total = 0;
  for (const PowerSupply* battery : batteries) {
    const std::optional<std::int64_t>& value = battery->*figure;
    if (!value) {
      return std::nullopt;
    }
    total += static_cast<double>(*value);
  }
  return total;
}

// The stored amount now and when full, and the rate at which it flows, in matching units.
struct Store {
  double now = 0;
  double full = 0;
  std::optional<double> rate;
};

// Energy is preferred, but only when every battery has both energy figures; otherwise every
// battery must have both charge figures. µWh and µAh are therefore never added together, and
// batteries without a complete common family give nothing.
std::optional<Store> store(const std::vector<const PowerSupply*>& batteries) {
  const auto energyNow = sum(batteries, &PowerSupply::energyNow);
  const auto energyFull = sum(batteries, &PowerSupply::energyFull);
  if (energyNow && energyFull) {
    std::optional<double> power = sum(batteries, &PowerSupply::powerNow);
    if (!power) {
      double watts = 0;
      for (const PowerSupply* battery : batteries) {
        // One battery without current or voltage makes the total rate unknown, but the amounts are
        // still good and are returned without it.
        if (!battery->currentNow || !battery->voltageNow) {
          return Store{*energyNow, *energyFull, std::nullopt};
        }
        // µA times µV is divided by 1e6 to get µW, matching the µWh amounts: 2,000,000 µA at
        // 12,000,000 µV gives 24,000,000 µW. The sign of the current is dropped so that it cannot
        // reduce the total.
        watts += std::abs(static_cast<double>(*battery->currentNow)) *
                 static_cast<double>(*battery->voltageNow) / 1e6;
      }
      power = watts;
    }
    return Store{*energyNow, *energyFull, power};
  }
  const auto chargeNow = sum(batteries, &PowerSupply::chargeNow);
  const auto chargeFull = sum(batteries, &PowerSupply::chargeFull);
  if (chargeNow && chargeFull) {
    return Store{*chargeNow, *chargeFull, sum(batteries, &PowerSupply::currentNow)};
  }
  return std::nullopt;
}

// Nothing means that the status says neither yes nor no, as with an empty or unlisted text;
// batteryDescription then leaves the charging state to the other batteries.
std::optional<bool> chargingState(std::string_view status) {
  if (status == "Charging") {
    return true;
  }
  if (status == "Discharging" || status == "Full" || status == "Not charging") {
    return false;
  }
  return std::nullopt;
}

// One external supply that is online decides for "AC Power". If external supplies exist but none
// is online, the answer is "Battery Power" whatever the batteries report. Only without external
// supplies does the first battery that is charging or discharging decide.
std::optional<std::string> powerSourceState(const std::vector<PowerSupply>& supplies,
                                            const std::vector<const PowerSupply*>& batteries) {
  bool anyExternal = false;
  for (const PowerSupply& supply : supplies) {
    if (supply.isExternalPower()) {
      anyExternal = true;
      if (supply.online == 1) {
        return "AC Power";
      }
    }
  }
  if (anyExternal) {
    return "Battery Power";
  }
  for (const PowerSupply* battery : batteries) {
    if (battery->status == "Charging") {
      return "AC Power";
    }
    if (battery->status == "Discharging") {
      return "Battery Power";
    }
  }
  return std::nullopt;
}

// An estimate that is not finite, negative or above 14,400 minutes leaves the key out altogether.
// Fractions are cut off, so 90.5 is stored as 90.
void putMinutes(PowerSourceDescription& description, const char* key, double minutes) {
  if (std::isfinite(minutes) && minutes >= 0 && minutes <= longestEstimateMinutes) {
    description[key] = static_cast<std::int64_t>(minutes);
  }
}

PowerSourceDescription batteryDescription(const std::vector<PowerSupply>& supplies,
                                          const std::vector<const PowerSupply*>& batteries) {
  PowerSourceDescription description{{"Type", std::string("InternalBattery")},
                                     {"Is Present", true}};
  const std::optional<Store> amounts = store(batteries);
  if (amounts) {
    // A battery that has just been recalibrated can hold a little more than its last "full".
    description["Current Capacity"] = static_cast<std::int64_t>(
        amounts->full > 0 ? std::min(amounts->now, amounts->full) : amounts->now);
    description["Max Capacity"] = static_cast<std::int64_t>(amounts->full);
  } else if (const auto percent = sum(batteries, &PowerSupply::capacity)) {
    // Each battery contributes 100 to the maximum, so the ratio is the plain average of the
    // percentages: 80 and 60 give 140 of 200, or 70 %.
    description["Current Capacity"] = static_cast<std::int64_t>(*percent);
    description["Max Capacity"] = static_cast<std::int64_t>(100 * batteries.size());
  }

  std::optional<bool> charging;
  for (const PowerSupply* battery : batteries) {
    const std::optional<bool> state = chargingState(battery->status.value_or(""));
    // The first known state is taken, and after that only true may replace it, so one charging
    // battery outweighs the others in any order.
    if (state && (!charging || *state)) {
      charging = state;
    }
  }
  if (charging) {
    description["Is Charging"] = *charging;
  }
  if (const std::optional<std::string> state = powerSourceState(supplies, batteries)) {
    description["Power Source State"] = *state;
  }

  // One battery's own estimates are the best there are; combined ones follow from the sums.
  if (batteries.size() == 1 && (batteries[0]->timeToEmptyNow || batteries[0]->timeToFullNow)) {
    // The kernel gives seconds and the description holds minutes: 5400 becomes 90.
    if (batteries[0]->timeToEmptyNow) {
      putMinutes(description, "Time to Empty", *batteries[0]->timeToEmptyNow / 60.0);
    }
    if (batteries[0]->timeToFullNow) {
      putMinutes(description, "Time to Full Charge", *batteries[0]->timeToFullNow / 60.0);
    }
  } else if (amounts && amounts->rate && std::abs(*amounts->rate) > 0) {
    // Amount divided by rate is in hours, hence the factor 60. With 30 Wh stored of 50 Wh and a
    // draw of 20 W, this gives 90 minutes to empty and 60 to full. Both are stored whether the
    // battery charges or not.
    const double rate = std::abs(*amounts->rate);
    putMinutes(description, "Time to Empty", std::floor(amounts->now / rate * 60));
    // A battery holding more than its "full" counts as 0 minutes from full; a negative time would
    // be dropped by putMinutes.
    putMinutes(description, "Time to Full Charge",
               std::floor(std::max(amounts->full - amounts->now, 0.0) / rate * 60));
  }
  return description;
}

}  // namespace

std::optional<std::vector<PowerSourceDescription>> readPowerSources(const SystemRoots& roots) {
  const std::string folder = roots.sysPath("class/power_supply");
  if (!FileSystem::isDirectory(folder)) {
    if (!FileSystem::isDirectory(roots.sysPath("class"))) {
      return std::nullopt;
    }
    return std::vector<PowerSourceDescription>{};
  }
  std::vector<PowerSupply> supplies;
  for (const std::string& name : KernelFiles::names(folder)) {
    supplies.push_back(readSupply(folder + "/" + name));
  }

  // These pointers refer to elements of supplies, which must not grow or be reordered from here
  // on.
  std::vector<const PowerSupply*> present;
  std::size_t absent = 0;
  std::vector<PowerSourceDescription> descriptions;
  for (const PowerSupply& supply : supplies) {
    if (!supply.isSystemBattery()) {
      continue;
    }
    // A battery without a "present" value counts as present; only an explicit 0 makes it absent.
    if (supply.present.value_or(1) != 0) {
      present.push_back(&supply);
    } else {
      ++absent;
    }
  }
  if (!present.empty()) {
    descriptions.push_back(batteryDescription(supplies, present));
  }
  for (std::size_t index = 0; index < absent; ++index) {
    descriptions.push_back({{"Type", std::string("InternalBattery")}, {"Is Present", false}});
  }
  for (const PowerSupply& supply : supplies) {
    if (supply.type == "UPS") {
      descriptions.push_back({{"Type", std::string("UPS")}});
    }
  }
  return descriptions;
}

}  // namespace corvane
