/*
 * Compares the frames recorded before and after an action. hasComparison tells whether both sides
 * hold enough processor values, and the four getters average processor load or disk traffic over
 * one side. Frames without the value in question are skipped and do not count as zero.
 */
#include <algorithm>
#include <cstddef>

#include <MonitorKit/History/MonitorActionRecord.hpp>

namespace corvane {
namespace {

// Applies to each side separately: four usable frames before and three after are no comparison.
constexpr std::size_t comparisonMinimum = 4;

std::size_t framesWithProcessorValue(const std::vector<MonitorHistoryFrame>& frames) {
  return static_cast<std::size_t>(std::count_if(
      frames.begin(), frames.end(),
      [](const MonitorHistoryFrame& frame) { return !frame.gap && frame.cpu.has_value(); }));
}

// One value is enough for an average here; the minimum for processor values is checked by
// hasComparison.
std::optional<double> averageCPU(const std::vector<MonitorHistoryFrame>& frames) {
  double sum = 0;
  std::size_t count = 0;
  for (const MonitorHistoryFrame& frame : frames) {
    if (frame.cpu) {
      sum += *frame.cpu;
      ++count;
    }
  }
  return count == 0 ? std::nullopt : std::optional(sum / static_cast<double>(count));
}

std::optional<IORate> averageIO(const std::vector<MonitorHistoryFrame>& frames) {
  IORate sum;
  std::size_t count = 0;
  for (const MonitorHistoryFrame& frame : frames) {
    if (frame.disk) {
      sum.read += frame.disk->read;
      sum.write += frame.disk->write;
      ++count;
    }
  }
  // Unlike averageCPU, this enforces the minimum itself: three frames with disk values give
  // nothing. It also rules out a division by zero.
  if (count < comparisonMinimum) {
    return std::nullopt;
  }
  const auto divisor = static_cast<double>(count);
  return IORate{sum.read / divisor, sum.write / divisor};
}

}  // namespace

bool MonitorActionRecord::hasComparison() const {
  return framesWithProcessorValue(before) >= comparisonMinimum &&
         framesWithProcessorValue(after) >= comparisonMinimum;
}

std::optional<double> MonitorActionRecord::cpuBefore() const {
  return averageCPU(before);
}

std::optional<double> MonitorActionRecord::cpuAfter() const {
  return averageCPU(after);
}

std::optional<IORate> MonitorActionRecord::diskBefore() const {
  return averageIO(before);
}

std::optional<IORate> MonitorActionRecord::diskAfter() const {
  return averageIO(after);
}

}  // namespace corvane
