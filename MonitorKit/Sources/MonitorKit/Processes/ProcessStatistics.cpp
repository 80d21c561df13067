/*
 * Turns the text of the per-process files into numbers and gives nothing, not a partial result,
 * when a required figure is missing or malformed. The stat parser picks fields by position; the
 * footprint and io parsers look lines up by key through valueOf(), and footprint figures then pass
 * through kilobytes(). No state is kept between calls.
 */
#include <vector>

#include <MonitorKit/Processes/ProcessStatistics.hpp>
#include <PlatformKit/KernelText.hpp>
#include <PlatformKit/ProcFs.hpp>

namespace corvane {
namespace {

// Positions in the fields after the command, where the state (field 3 of the line) is 0.
constexpr std::size_t flagsField = 6;
// Index 11 here is field 14 of the line, as index 0 is field 3.
constexpr std::size_t userTimeField = 11;
constexpr std::size_t systemTimeField = 12;
constexpr std::size_t startTimeField = 19;
constexpr std::uint64_t kernelThreadFlag = 0x00200000;

// The value of the first "Key: value" line named `key`.
std::optional<std::string_view> valueOf(std::string_view text, std::string_view key) {
  std::optional<std::string_view> found;
  KernelText::forEachLine(text, [&](std::string_view line) {
    const std::size_t colon = line.find(':');
    // The callback has no way to end the walk, so the check on found keeps a later line with the
    // same key from replacing the first.
    if (!found && colon != std::string_view::npos && line.substr(0, colon) == key) {
      found = KernelText::trimmed(line.substr(colon + 1));
    }
  });
  return found;
}

// "1234 kB" as bytes.
std::optional<std::uint64_t> kilobytes(std::optional<std::string_view> figure) {
  if (!figure) {
    return std::nullopt;
  }
  const std::vector<std::string_view> parts = KernelText::fields(*figure);
  if (parts.size() != 2 || parts[1] != "kB") {
    return std::nullopt;
  }
  const std::optional<std::uint64_t> number = KernelText::unsignedNumber(parts[0]);
  // Rejects figures whose product would wrap around 64 bits; 1234 passes and gives 1,263,616
  // bytes.
  if (!number || *number > UINT64_MAX / 1024) {
    return std::nullopt;
  }
  return *number * 1024;
}

}  // namespace

std::optional<ProcessStat> parseProcessStat(std::string_view text) {
  const std::optional<ProcFs::StatLine> line = ProcFs::parseStatLine(text);
  // The start time has the highest index read below, so this one size check covers every field
  // access; the state must be a single character.
  if (!line || line->fields.size() <= startTimeField || line->fields[0].size() != 1) {
    return std::nullopt;
  }
  const auto user = KernelText::unsignedNumber(line->fields[userTimeField]);
  const auto system = KernelText::unsignedNumber(line->fields[systemTimeField]);
  const auto start = KernelText::unsignedNumber(line->fields[startTimeField]);
  const auto flags = KernelText::unsignedNumber(line->fields[flagsField]);
  if (!user || !system || !start || !flags) {
    return std::nullopt;
  }
  return ProcessStat{
      .pid = line->pid,
      .command = std::string(line->command),
      .state = line->fields[0][0],
      .userTicks = *user,
      .systemTicks = *system,
      .startTicks = *start,
      .kernelThread = (*flags & kernelThreadFlag) != 0,
  };
}

std::optional<std::uint64_t> parseMemoryFootprint(std::string_view text) {
  const std::optional<std::uint64_t> anonymous = kilobytes(valueOf(text, "RssAnon"));
  if (!anonymous) {
    return std::nullopt;
  }
  // Shared memory and swap count as 0 when absent or malformed: 1000 kB of RssAnon and 200 kB of
  // RssShmem without VmSwap give 1,228,800 bytes.
  return *anonymous + kilobytes(valueOf(text, "RssShmem")).value_or(0) +
         kilobytes(valueOf(text, "VmSwap")).value_or(0);
}

std::optional<ProcessIOCounters> parseProcessIO(std::string_view text) {
  const auto number = [&](std::string_view key) -> std::optional<std::uint64_t> {
    const std::optional<std::string_view> value = valueOf(text, key);
    return value ? KernelText::unsignedNumber(*value) : std::nullopt;
  };
  const std::optional<std::uint64_t> read = number("read_bytes");
  const std::optional<std::uint64_t> write = number("write_bytes");
  if (!read || !write) {
    return std::nullopt;
  }
  return ProcessIOCounters{*read, *write};
}

}  // namespace corvane
