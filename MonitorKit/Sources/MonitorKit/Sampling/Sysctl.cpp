/*
 * Answers a fixed set of BSD names by sending each to a reader of the proc and sys trees under the
 * given roots. byName serves the integers and string the texts. The helpers return nothing when a
 * source fails, which lets the callers try a second source before settling for 0 or an empty
 * optional.
 */
#include <filesystem>
#include <limits>

#include <MonitorKit/Detail/KernelFiles.hpp>
#include <MonitorKit/Memory/MemoryStatistics.hpp>
#include <MonitorKit/Processor/CpuTopology.hpp>
#include <MonitorKit/Sampling/Sysctl.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/KernelText.hpp>

namespace corvane::Sysctl {
namespace {

// Sizes are unsigned but byName returns a signed number; a value above 2^63 - 1 becomes that
// maximum instead of turning negative.
std::int64_t clamped(std::uint64_t value) {
  constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  return static_cast<std::int64_t>(value > largest ? largest : value);
}

// Every memory block the kernel lists is installed memory, whether online or not.
std::optional<std::uint64_t> memoryFromBlocks(const SystemRoots& roots) {
  const std::string folder = roots.sysPath("devices/system/memory");
  const Result<std::string> blockSizeText = FileSystem::readFile(folder + "/block_size_bytes");
  if (!blockSizeText) {
    return std::nullopt;
  }
  // The kernel writes this size in hexadecimal without a prefix: "8000000" means 134217728 bytes
  // (128 MiB).
  const auto blockSize = KernelText::hexadecimalNumber(KernelText::trimmed(*blockSizeText));
  if (!blockSize || *blockSize == 0) {
    return std::nullopt;
  }
  std::uint64_t blocks = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    // "memory32" leaves "32" and counts as a block; "block_size_bytes" fails the prefix test.
    if (name.starts_with("memory") && KernelText::unsignedNumber(name.substr(6))) {
      ++blocks;
    }
  }
  // A folder that cannot be opened gives an empty loop and sets error. The division catches a
  // product that would wrap before it is computed; 64 blocks of 134217728 bytes pass and give
  // 8589934592.
  if (error || blocks == 0 || blocks > std::numeric_limits<std::uint64_t>::max() / *blockSize) {
    return std::nullopt;
  }
  return blocks * *blockSize;
}

std::optional<std::uint64_t> memoryFromMemInfo(const SystemRoots& roots) {
  const Result<std::string> text = FileSystem::readFile(roots.procPath("meminfo"));
  if (!text) {
    return std::nullopt;
  }
  return parseMemInfo(*text).memTotal;
}

// The value of the first "key : value" line of /proc/cpuinfo whose key is `key`.
std::optional<std::string> cpuInfoValue(std::string_view text, std::string_view key) {
  std::optional<std::string> found;
  KernelText::forEachLine(text, [&](std::string_view line) {
    const std::size_t colon = line.find(':');
    if (found || colon == std::string_view::npos ||
        KernelText::trimmed(line.substr(0, colon)) != key) {
      return;
    }
    const std::string_view value = KernelText::trimmed(line.substr(colon + 1));
    // An empty value does not count as found, so a later line with the same key can still supply
    // one.
    if (!value.empty()) {
      found = std::string(value);
    }
  });
  return found;
}

std::optional<std::string> brandString(const SystemRoots& roots) {
  const Result<std::string> text = FileSystem::readFile(roots.procPath("cpuinfo"));
  if (!text) {
    return std::nullopt;
  }
  if (auto model = cpuInfoValue(*text, "model name")) {
    return model;
  }
  return cpuInfoValue(*text, "Hardware");
}

std::optional<std::string> machineModel(const SystemRoots& roots) {
  if (auto product = KernelFiles::trimmedText(roots.sysPath("class/dmi/id/product_name"))) {
    return product;
  }
  return KernelFiles::trimmedText(roots.sysPath("firmware/devicetree/base/model"));
}

}  // namespace

std::int64_t byName(std::string_view name, const SystemRoots& roots) {
  if (name == "hw.logicalcpu" || name == "hw.ncpu") {
    return CpuTopology::read(roots).logicalCount();
  }
  if (name == "hw.physicalcpu") {
    return CpuTopology::read(roots).physicalCount();
  }
  if (name == "hw.perflevel0.logicalcpu") {
    return CpuTopology::read(roots).performanceLogical;
  }
  if (name == "hw.perflevel1.logicalcpu") {
    return CpuTopology::read(roots).efficiencyLogical;
  }
  if (name == "hw.memsize") {
    // The blocks come first because MemTotal leaves out memory the kernel reserved at boot, and so
    // reads lower than what is installed.
    if (const auto installed = memoryFromBlocks(roots)) {
      return clamped(*installed);
    }
    return clamped(memoryFromMemInfo(roots).value_or(0));
  }
  return 0;
}

std::optional<std::string> string(std::string_view name, const SystemRoots& roots) {
  std::optional<std::string> value;
  if (name == "machdep.cpu.brand_string") {
    value = brandString(roots);
  } else if (name == "hw.model") {
    value = machineModel(roots);
  }
  if (!value) {
    return std::nullopt;
  }
  // Device tree strings end in a NUL, which is cut off here. Without one, find returns npos and
  // substr keeps the whole text.
  return KernelText::repairedUtf8(value->substr(0, value->find('\0')));
}

}  // namespace corvane::Sysctl
