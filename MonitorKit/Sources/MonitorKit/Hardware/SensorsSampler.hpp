// Temperatures and fan speeds of the machine (see HwmonSensors for the sources and
// MinimalSMC for the rules). A machine without readable sensors publishes an empty list, not an
// absent value, and reports itself unavailable.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include <MonitorKit/Hardware/SensorReading.hpp>
#include <MonitorKit/Sampling/Sampler.hpp>
#include <MonitorKit/Sampling/SystemRoots.hpp>

namespace corvane {

class SensorsSampler final : public Sampler<std::vector<SensorReading>> {
 public:
  // Create with makeSampler.
  SensorsSampler(int interval, std::string queueLabel, Callback callback,
                 SamplerEnvironment environment, SystemRoots roots);

  // Whether the last read found a readable sensor source; false before the first read. Any
  // thread may ask.
  [[nodiscard]] bool isAvailable() const;

 protected:
  void read() override;

 private:
  const SystemRoots roots_;
  mutable std::mutex availabilityLock_;
  bool available_ = false;
};

}  // namespace corvane
