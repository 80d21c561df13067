// What the processor and memory top-list samplers share: telling runs of a process apart, reading
// one process's usage between two start-time checks, and turning the best candidates into rows
// whose identity is confirmed just before they are reported.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <MonitorKit/Processes/ProcessInspector.hpp>
#include <MonitorKit/Processes/TopProcess.hpp>
#include <MonitorKit/Processes/TopProcessCandidate.hpp>

namespace corvane {

namespace TopProcessRows {

// The usage of `pid` measured between two reads of its stat record, with the run key and the
// fallback name of the second record; nothing when a read fails or the start time changed in
// between (the process was replaced while being read).
template <typename Usage>
struct Measured {
  ProcessRunKey key;
  std::string fallbackName;
  Usage usage;
};

template <typename Usage>
Measured<Usage> measured(const ProcessStat& record, const ProcessStartTime& start, Usage usage) {
  return Measured<Usage>{
      ProcessRunKey{record.pid, start.seconds, start.microseconds},
      record.command.empty() ? "pid " + std::to_string(record.pid) : record.command,
      std::move(usage)};
}

template <typename Usage, typename Measure>
std::optional<Measured<Usage>> measure(const ProcessInspector& inspector, std::int32_t pid,
                                       Measure&& usageOf) {
  const std::optional<ProcessStat> before = inspector.stat(pid);
  const std::optional<ProcessStartTime> start =
      before ? inspector.startTime(*before) : std::nullopt;
  if (!start) {
    return std::nullopt;
  }
  std::optional<Usage> usage = usageOf(pid, *before);
  if (!usage) {
    return std::nullopt;
  }
  const std::optional<ProcessStat> after = inspector.stat(pid);
  if (!after || after->startTicks != before->startTicks) {
    return std::nullopt;
  }
  return measured(*after, *start, std::move(*usage));
}

// The same for a usage the stat record itself holds: one read gives the start time and the usage
// together, so no other process can come between them and one read suffices.
template <typename Usage, typename FromRecord>
std::optional<Measured<Usage>> measureRecord(const ProcessInspector& inspector, std::int32_t pid,
                                             FromRecord&& usageOf) {
  const std::optional<ProcessStat> record = inspector.stat(pid);
  const std::optional<ProcessStartTime> start =
      record ? inspector.startTime(*record) : std::nullopt;
  if (!start) {
    return std::nullopt;
  }
  return measured(*record, *start, Usage(usageOf(*record)));
}

// The row for a candidate, when the process is still the run that was measured: with its
// identity when readable (named by the identity's owner), else confirmed by a fresh start time
// (named by the fallback name). A running application's name replaces either, and a process of
// the container virtualisation whose name mentions Docker is called "Docker".
[[nodiscard]] std::optional<TopProcess> makeTopProcess(const ProcessInspector& inspector,
                                                       const TopProcessCandidate& candidate);

// Sorts the candidates by usage, highest first and lower pid first on ties, and turns them into
// rows until `limit` rows stand, skipping candidates that yield none. Nothing when
// `shouldContinue` (asked before each row) says stop.
[[nodiscard]] std::optional<std::vector<TopProcess>> orderAndMake(
    std::vector<TopProcessCandidate> candidates, int limit, const ProcessInspector& inspector,
    const std::function<bool()>& shouldContinue);

}  // namespace TopProcessRows
}  // namespace corvane
