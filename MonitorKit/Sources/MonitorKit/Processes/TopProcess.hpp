// One row of a top-processes list: the process, the name shown for it and its usage, which is
// percent of one processor over the measured interval in the processor list (above 100 when it
// ran on several processors) and the memory footprint in bytes in the memory list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <MonitorKit/Processes/MonitoredProcessIdentity.hpp>
#include <PlatformKit/PlatformError.hpp>

namespace corvane {

struct TopProcess {
  // The identity confirmed for the row; absent when it could not be read but the process was
  // confirmed by its start time.
  std::optional<MonitoredProcessIdentity> identity;
  std::int32_t pid = 0;
  std::string name;
  double usage = 0;

  TopProcess() = default;
  TopProcess(std::int32_t pid, std::string name, double usage,
             std::optional<MonitoredProcessIdentity> identity = std::nullopt)
      : identity(std::move(identity)), pid(pid), name(std::move(name)), usage(usage) {}

  bool operator==(const TopProcess&) const = default;

  // The identity's id, else "unverified:" followed by the pid.
  [[nodiscard]] std::string id() const;

  // {"identity", "pid", "name", "usage"}; "identity" is left out when absent and may be missing
  // when reading; the other three are required.
  [[nodiscard]] std::string jsonText() const;
  [[nodiscard]] static Result<TopProcess> fromJSON(std::string_view text);
};

}  // namespace corvane
