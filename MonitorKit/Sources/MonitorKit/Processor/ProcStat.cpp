/*
 * Parses the processor lines of the kernel's statistics into counter sets, and reduces two such
 * sets to the ticks spent in four states between them. Lines that do not parse are dropped one by
 * one without affecting the others. Nothing is kept between calls, so the caller holds the
 * previous counters.
 */
#include <array>
#include <cstdint>
#include <string>

#include <MonitorKit/Processor/ProcStat.hpp>
#include <PlatformKit/KernelText.hpp>

namespace corvane {
namespace {

constexpr std::size_t requiredFields = 4;

// Follows the column order of the line: entry i takes part i + 1, because part 0 is the label.
// Reordering the entries would store counters under the wrong state.
constexpr std::array<std::uint64_t CpuTimes::*, 8> fieldOrder = {
    &CpuTimes::user,   &CpuTimes::nice, &CpuTimes::system,  &CpuTimes::idle,
    &CpuTimes::iowait, &CpuTimes::irq,  &CpuTimes::softirq, &CpuTimes::steal,
};

std::optional<CpuTimes> parseTimes(const std::vector<std::string_view>& parts) {
  if (parts.size() < 1 + requiredFields) {
    return std::nullopt;
  }
  CpuTimes times;
  for (std::size_t index = 0; index < fieldOrder.size() && index + 1 < parts.size(); ++index) {
    const std::optional<std::uint64_t> value = KernelText::unsignedNumber(parts[index + 1]);
    if (!value) {
      return std::nullopt;
    }
    times.*fieldOrder[index] = *value;
  }
  return times;
}

// Unsigned subtraction would wrap to a huge count if a counter went down, so that case gives 0.
std::uint64_t advance(std::uint64_t current, std::uint64_t previous) {
  return current > previous ? current - previous : 0;
}

}  // namespace

ProcStat parseProcStat(std::string_view text) {
  ProcStat stat;
  KernelText::forEachLine(text, [&](std::string_view line) {
    if (!line.starts_with("cpu")) {
      return;
    }
    const std::vector<std::string_view> parts = KernelText::fields(line);
    if (parts.empty()) {
      return;
    }
    const std::optional<CpuTimes> times = parseTimes(parts);
    if (!times) {
      return;
    }
    if (parts[0] == "cpu") {
      stat.total = times;
    } else if (const auto id = KernelText::unsignedNumber(parts[0].substr(3));
               id && *id <= static_cast<std::uint64_t>(INT32_MAX)) {
      stat.processors.push_back({static_cast<int>(*id), *times});
    }
  });
  return stat;
}

// Each counter is compared before summing: idle from 100 to 150 with iowait from 20 to 15 gives 50
// idle ticks, not 45.
CpuTicks ticksBetween(const CpuTimes& current, const CpuTimes& previous) {
  return CpuTicks{
      .user = advance(current.user, previous.user),
      .system = advance(current.system, previous.system) + advance(current.irq, previous.irq) +
                advance(current.softirq, previous.softirq) + advance(current.steal, previous.steal),
      .idle = advance(current.idle, previous.idle) + advance(current.iowait, previous.iowait),
      .nice = advance(current.nice, previous.nice),
  };
}

}  // namespace corvane
