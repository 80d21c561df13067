/*
 * Reduces a list of loosely typed power source descriptions to one battery reading. read fetches
 * the descriptions and passes them to parsePowerSources, which checks each one and hands the sole
 * present internal battery to reading. Values go through typed accessors that turn a missing key
 * or a wrong type into an empty optional. A bad type or presence flag rejects the whole result,
 * while a bad charge, state or time only leaves its own field empty.
 */
#include <cmath>
#include <limits>

#include <MonitorKit/Hardware/BatteryUsageSampler.hpp>

namespace corvane {
namespace {

// The pointer refers into the description and is null for a missing key, a case the typed
// accessors below accept.
const PowerSourceValue* find(const PowerSourceDescription& description, std::string_view key) {
  const auto found = description.find(key);
  return found == description.end() ? nullptr : &found->second;
}

// A boolean only: a number 0 or 1 is not one.
std::optional<bool> boolean(const PowerSourceValue* value) {
  if (value == nullptr || !std::holds_alternative<bool>(*value)) {
    return std::nullopt;
  }
  return std::get<bool>(*value);
}

// A number (not a boolean) holding a whole value from 0 to the largest 64-bit integer.
std::optional<std::int64_t> nonnegativeInteger(const PowerSourceValue* value) {
  if (value == nullptr) {
    return std::nullopt;
  }
  if (const auto* integer = std::get_if<std::int64_t>(value)) {
    return *integer >= 0 ? std::optional(*integer) : std::nullopt;
  }
  if (const auto* number = std::get_if<double>(value)) {
    // 2^63 is the first double beyond the 64-bit range.
    constexpr double limit = 9223372036854775808.0;
    // Fractions are refused, not rounded: 80.0 gives 80 and 80.5 gives nothing. The range is
    // checked before the cast because converting an out-of-range double to an integer is undefined
    // behaviour.
    if (std::isfinite(*number) && std::floor(*number) == *number && *number >= 0 &&
        *number < limit) {
      return static_cast<std::int64_t>(*number);
    }
  }
  return std::nullopt;
}

// The view refers to the string inside the description, so it must not outlive it.
std::optional<std::string_view> text(const PowerSourceValue* value) {
  if (value == nullptr || !std::holds_alternative<std::string>(*value)) {
    return std::nullopt;
  }
  return std::get<std::string>(*value);
}

BatteryInfo reading(const PowerSourceDescription& battery, Clock::WallTime sampledAt) {
  BatteryInfo info;
  info.isPresent = true;
  info.sampledAt = sampledAt;
  const std::optional<std::int64_t> current = nonnegativeInteger(find(battery, "Current Capacity"));
  const std::optional<std::int64_t> maximum = nonnegativeInteger(find(battery, "Max Capacity"));
  // These checks keep the charge between 0 and 1 and avoid dividing by zero: 45 of 60 gives 0.75,
  // while 61 of 60 leaves the charge empty.
  if (current && maximum && *maximum > 0 && *current <= *maximum) {
    info.charge = static_cast<double>(*current) / static_cast<double>(*maximum);
  }
  info.isCharging = boolean(find(battery, "Is Charging"));
  const std::optional<std::string_view> state = text(find(battery, "Power Source State"));
  if (state == "AC Power") {
    info.isOnACPower = true;
  } else if (state == "Battery Power") {
    info.isOnACPower = false;
  }
  const std::optional<std::int64_t> toFull =
      nonnegativeInteger(find(battery, "Time to Full Charge"));
  // An unset isCharging equals neither true nor false, so no time is reported then. On external
  // power without charging both times stay empty as well, since time to empty also needs the
  // battery state.
  if (info.isCharging == true) {
    info.timeToFullMinutes = toFull;
  } else if (state == "Battery Power" && info.isCharging == false) {
    info.timeToEmptyMinutes = nonnegativeInteger(find(battery, "Time to Empty"));
  }
  return info;
}

}  // namespace

BatteryUsageSampler::BatteryUsageSampler(int interval, std::string queueLabel, Callback callback,
                                         SamplerEnvironment environment, SystemRoots roots)
    : Sampler(interval, std::move(queueLabel), std::move(callback), std::move(environment)),
      roots_(std::move(roots)) {}

std::optional<BatteryInfo> BatteryUsageSampler::parsePowerSources(
    const std::optional<std::vector<PowerSourceDescription>>& descriptions,
    Clock::WallTime sampledAt) {
  if (!descriptions) {
    return std::nullopt;
  }
  // Pointers into the caller's list avoid copying the descriptions; they are used only during this
  // call.
  std::vector<const PowerSourceDescription*> batteries;
  for (const PowerSourceDescription& description : *descriptions) {
    const std::optional<std::string_view> type = text(find(description, "Type"));
    if (!type) {
      return std::nullopt;
    }
    // A UPS is skipped before its presence flag is looked at, so a missing flag there does not
    // spoil the reading.
    if (*type == "UPS") {
      continue;
    }
    if (*type != "InternalBattery") {
      return std::nullopt;
    }
    const std::optional<bool> present = boolean(find(description, "Is Present"));
    if (!present) {
      return std::nullopt;
    }
    if (*present) {
      batteries.push_back(&description);
    }
  }
  // An empty list and a list of nothing but UPS units or absent batteries end here, with a valid
  // reading whose isPresent stays false.
  if (batteries.empty()) {
    BatteryInfo info;
    info.sampledAt = sampledAt;
    return info;
  }
  if (batteries.size() > 1) {
    return std::nullopt;
  }
  return reading(*batteries.front(), sampledAt);
}

void BatteryUsageSampler::read() {
  std::optional<BatteryInfo> info = parsePowerSources(readPowerSources(roots_), clock().now());
  // The parser leaves the default freshness limit, which is replaced by one derived from the
  // sampling interval. An absent reading has nothing to adjust but is still published.
  if (info) {
    info->freshnessLimit = freshnessLimit(interval());
  }
  publish(std::move(info));
}

}  // namespace corvane
