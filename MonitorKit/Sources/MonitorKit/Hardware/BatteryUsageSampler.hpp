// The battery reading from the machine's power source descriptions (see PowerSources). The
// parse is strict: a description it does not understand makes the whole reading absent, while a
// machine without an internal battery reads as a battery that is not present.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <MonitorKit/Hardware/BatteryInfo.hpp>
#include <MonitorKit/Hardware/PowerSources.hpp>
#include <MonitorKit/Sampling/Sampler.hpp>
#include <MonitorKit/Sampling/SystemRoots.hpp>

namespace corvane {

class BatteryUsageSampler final : public Sampler<BatteryInfo> {
 public:
  // Create with makeSampler.
  BatteryUsageSampler(int interval, std::string queueLabel, Callback callback,
                      SamplerEnvironment environment, SystemRoots roots);

  // The reading the descriptions give, stamped `sampledAt` with a freshness limit of 15:
  // nothing for no list, a description without a text "Type", a type other than
  // "InternalBattery" or "UPS", an internal battery without a boolean "Is Present", or more than
  // one present internal battery; a reading with isPresent false when no internal battery is
  // present; else the present battery's charge, state and the time that fits its state.
  [[nodiscard]] static std::optional<BatteryInfo> parsePowerSources(
      const std::optional<std::vector<PowerSourceDescription>>& descriptions,
      Clock::WallTime sampledAt);

 protected:
  void read() override;

 private:
  const SystemRoots roots_;
};

}  // namespace corvane
