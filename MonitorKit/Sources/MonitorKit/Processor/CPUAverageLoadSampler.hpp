// The 1, 5 and 15 minute load averages from /proc/loadavg. An unreadable file publishes nothing,
// so the last published averages stay in place.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <MonitorKit/Processor/CPULoad.hpp>
#include <MonitorKit/Sampling/Sampler.hpp>
#include <MonitorKit/Sampling/SystemRoots.hpp>

namespace corvane {

// The first three fields of /proc/loadavg ("0.52 0.58 0.59 1/467 12345"); nothing unless all
// three are numbers.
[[nodiscard]] std::optional<CPUAverageLoad> parseLoadAverage(std::string_view text);

class CPUAverageLoadSampler final : public Sampler<CPUAverageLoad> {
 public:
  // Create with makeSampler.
  CPUAverageLoadSampler(int interval, std::string queueLabel, Callback callback,
                        SamplerEnvironment environment, SystemRoots roots);

 protected:
  void read() override;

 private:
  const SystemRoots roots_;
};

}  // namespace corvane
