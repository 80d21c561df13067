/*
 * Turns kernel text into optional figures and then into one pressure level. The parsers walk the
 * text line by line and leave a figure empty when it is absent or unreadable, so a missing value
 * never looks like zero. memoryPressureLevel takes such figures, not text, and works with
 * whichever source is there.
 */
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include <MonitorKit/Memory/MemoryStatistics.hpp>
#include <PlatformKit/KernelText.hpp>

namespace corvane {
namespace {

constexpr double stalledPercentThreshold = 10.0;
constexpr double warningAvailableFraction = 0.10;
constexpr double criticalAvailableFraction = 0.05;

using MemInfoField = std::optional<std::uint64_t> MemInfo::*;

// Maps each kernel name to the member it fills, so a new figure needs a member, a row and a higher
// array size. Names are compared whole, which keeps "Active" apart from "Active(file)" whatever
// the row order.
constexpr std::array<std::pair<std::string_view, MemInfoField>, 13> memInfoFields = {{
    {"MemTotal", &MemInfo::memTotal},
    {"MemAvailable", &MemInfo::memAvailable},
    {"Active", &MemInfo::active},
    {"Inactive", &MemInfo::inactive},
    {"Active(file)", &MemInfo::activeFile},
    {"Inactive(file)", &MemInfo::inactiveFile},
    {"Unevictable", &MemInfo::unevictable},
    {"SUnreclaim", &MemInfo::sUnreclaim},
    {"KernelStack", &MemInfo::kernelStack},
    {"PageTables", &MemInfo::pageTables},
    {"Zswap", &MemInfo::zswap},
    {"SwapTotal", &MemInfo::swapTotal},
    {"SwapFree", &MemInfo::swapFree},
}};

// Accepts a bare number as it stands or a number with "kB": "1234 kB" gives 1234 * 1024 =
// 1,263,616. Another unit or a third word gives nothing.
std::optional<std::uint64_t> bytesOf(std::string_view figure) {
  const std::vector<std::string_view> parts = KernelText::fields(figure);
  if (parts.empty() || parts.size() > 2) {
    return std::nullopt;
  }
  const std::optional<std::uint64_t> number = KernelText::unsignedNumber(parts[0]);
  if (!number) {
    return std::nullopt;
  }
  if (parts.size() == 1) {
    return number;
  }
  // Checked before multiplying, since an unsigned product would wrap to a small, plausible figure.
  if (parts[1] != "kB" || *number > UINT64_MAX / 1024) {
    return std::nullopt;
  }
  return *number * 1024;
}

// The avg10 figure of a "some" or "full" line.
std::optional<double> averageOverTenSeconds(const std::vector<std::string_view>& parts) {
  for (const std::string_view part : parts) {
    if (part.starts_with("avg10=")) {
      // Skips the six characters of "avg10=" and parses the rest, so "avg10=2.50" gives 2.5.
      return KernelText::decimalNumber(part.substr(6));
    }
  }
  return std::nullopt;
}

}  // namespace

MemInfo parseMemInfo(std::string_view text) {
  MemInfo info;
  KernelText::forEachLine(text, [&](std::string_view line) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      return;
    }
    const std::string_view name = line.substr(0, colon);
    for (const auto& [key, field] : memInfoFields) {
      if (key == name) {
        // A known name with an unreadable figure leaves its field empty; the other lines are still
        // parsed.
        info.*field = bytesOf(line.substr(colon + 1));
        return;
      }
    }
  });
  return info;
}

VmStat parseVmStat(std::string_view text) {
  VmStat counters;
  KernelText::forEachLine(text, [&](std::string_view line) {
    if (!line.starts_with("pswp")) {
      return;  // the file has some 170 lines; two matter
    }
    const std::vector<std::string_view> parts = KernelText::fields(line);
    if (parts.size() != 2) {
      return;
    }
    if (parts[0] == "pswpin") {
      counters.pagesSwappedIn = KernelText::unsignedNumber(parts[1]);
    } else if (parts[0] == "pswpout") {
      counters.pagesSwappedOut = KernelText::unsignedNumber(parts[1]);
    }
  });
  return counters;
}

std::optional<MemoryPressureStall> parseMemoryPressureStall(std::string_view text) {
  std::optional<double> some;
  std::optional<double> full;
  KernelText::forEachLine(text, [&](std::string_view line) {
    const std::vector<std::string_view> parts = KernelText::fields(line);
    if (parts.empty()) {
      return;
    }
    if (parts[0] == "some") {
      some = averageOverTenSeconds(parts);
    } else if (parts[0] == "full") {
      full = averageOverTenSeconds(parts);
    }
  });
  // "full" is optional and passed on as it is, but without "some" there is no stall record at all.
  if (!some) {
    return std::nullopt;
  }
  return MemoryPressureStall{*some, full};
}

int memoryPressureLevel(const std::optional<MemoryPressureStall>& stall,
                        std::optional<std::uint64_t> availableBytes,
                        std::optional<std::uint64_t> totalBytes) {
  const bool memoryKnown = availableBytes && totalBytes && *totalBytes > 0;
  if (!stall && !memoryKnown) {
    return 0;
  }
  // With memory unknown the fraction is 1.0, above both limits, so the stall figures alone decide.
  const double availableFraction =
      memoryKnown ? static_cast<double>(*availableBytes) / static_cast<double>(*totalBytes) : 1.0;
  const bool everyTaskStalled =
      stall && stall->fullAvg10 && *stall->fullAvg10 >= stalledPercentThreshold;
  const bool someTaskStalled = stall && stall->someAvg10 >= stalledPercentThreshold;
  // Critical is tested first because a fraction below 0.05 is also below 0.10. Stall limits are
  // inclusive and memory limits are not: 800 of 10,000 bytes available (0.08) gives 2, exactly
  // 1,000 (0.10) gives 1, and a `some` stall of exactly 10.0 gives 2.
  if (everyTaskStalled || availableFraction < criticalAvailableFraction) {
    return 4;
  }
  if (someTaskStalled || availableFraction < warningAvailableFraction) {
    return 2;
  }
  return 1;
}

}  // namespace corvane
