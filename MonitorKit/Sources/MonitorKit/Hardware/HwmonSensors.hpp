// The machine's temperature and fan sensors from sysfs (hwmon chips, thermal zones and the
// batteries of power_supply), answering the sensor keys of MinimalSMC's table:
//
//   "TC0P"  CPU package: coretemp "Package id 0", k10temp "Tdie" (else "Tctl"), else the first
//           sensor of a processor chip, else a thermal zone of the processor package
//   "TC0D"  the hottest processor core: coretemp "Core N", k10temp "TccdN"
//   "TG0P"  GPU edge: amdgpu or radeon "edge" (radeon's unlabelled temp1), nouveau temp1
//   "TGDD"  GPU junction: amdgpu "junction"
//   "Th0H"  acpitz, else a chipset sensor (pch_*), hwmon first, then thermal zones
//   "Ts0P"  a sensor or thermal zone labelled as skin or ambient temperature
//   "TB0T"  the temperature of a system battery (power_supply)
//   "FNum"  the number of fan inputs of all hwmon chips; "F<i>Ac" the speed of fan i
//
// Other keys are never answered. hwmon reports milli-degrees Celsius; thermal zones too;
// batteries tenths of a degree.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <MonitorKit/Sampling/SystemRoots.hpp>

namespace corvane {

class HwmonSensors {
 public:
  // Reads sys/class/hwmon, sys/class/thermal and sys/class/power_supply under `roots` once.
  [[nodiscard]] static HwmonSensors read(const SystemRoots& roots);

  // At least one hwmon input or thermal zone could be read.
  [[nodiscard]] bool isAvailable() const { return available_; }
  // The value of a sensor key (°C or RPM, or the fan count); nothing for a key no sensor
  // answers.
  [[nodiscard]] std::optional<double> value(std::string_view key) const;

 private:
  bool available_ = false;
  std::map<std::string, double, std::less<>> values_;
};

}  // namespace corvane
