/*
 * Tries the sysfs block count first and falls back to the meminfo total when any step of it gives
 * nothing. Both helpers return an empty optional instead of an error, so the caller cannot tell
 * which source answered.
 */
#include <filesystem>
#include <limits>
#include <string>

#include <MonitorKit/Memory/InstalledMemory.hpp>
#include <MonitorKit/Memory/MemoryStatistics.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/KernelText.hpp>

namespace corvane::InstalledMemory {
namespace {

std::optional<std::uint64_t> fromBlocks(const SystemRoots& roots) {
  const std::string folder = roots.sysPath("devices/system/memory");
  const Result<std::string> blockSizeText = FileSystem::readFile(folder + "/block_size_bytes");
  if (!blockSizeText) {
    return std::nullopt;
  }
  // The kernel writes this size in hexadecimal without a prefix: "8000000" means 134,217,728
  // bytes, not eight million.
  const auto blockSize = KernelText::hexadecimalNumber(KernelText::trimmed(*blockSizeText));
  if (!blockSize || *blockSize == 0) {
    return std::nullopt;
  }
  std::uint64_t blocks = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    // The folder also holds plain files such as block_size_bytes; only "memory" followed by a
    // number, as in memory12, is a block.
    if (name.starts_with("memory") && KernelText::unsignedNumber(name.substr(6))) {
      ++blocks;
    }
  }
  // Dividing the maximum tests the product without overflowing; the block size is known to be
  // above zero here.
  if (error || blocks == 0 || blocks > std::numeric_limits<std::uint64_t>::max() / *blockSize) {
    return std::nullopt;
  }
  return blocks * *blockSize;
}

std::optional<std::uint64_t> fromMemInfo(const SystemRoots& roots) {
  const Result<std::string> text = FileSystem::readFile(roots.procPath("meminfo"));
  if (!text) {
    return std::nullopt;
  }
  return parseMemInfo(*text).memTotal;
}

}  // namespace

std::optional<std::uint64_t> bytes(const SystemRoots& roots) {
  if (const auto installed = fromBlocks(roots)) {
    return installed;
  }
  return fromMemInfo(roots);
}

}  // namespace corvane::InstalledMemory
