/*
 * Looks up the processor name in one read of cpuinfo, trying a second key only when the first
 * yields no value, and cleans the result for display.
 */
#include <string_view>

#include <MonitorKit/Detail/KernelFiles.hpp>
#include <MonitorKit/Processor/ProcessorBrand.hpp>
#include <PlatformKit/KernelText.hpp>

namespace corvane::ProcessorBrand {
namespace {

// The value of the first "key : value" line whose key is `key`.
std::optional<std::string> cpuInfoValue(std::string_view text, std::string_view key) {
  std::optional<std::string> found;
  KernelText::forEachLine(text, [&](std::string_view line) {
    const std::size_t colon = line.find(':');
    // The callback has no way to end the walk, so once a value is found the remaining lines are
    // skipped here.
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

}  // namespace

std::optional<std::string> read(const SystemRoots& roots) {
  const std::optional<std::string> text = KernelFiles::text(roots.procPath("cpuinfo"));
  if (!text) {
    return std::nullopt;
  }
  std::optional<std::string> brand = cpuInfoValue(*text, "model name");
  if (!brand) {
    brand = cpuInfoValue(*text, "Hardware");
  }
  if (!brand) {
    return std::nullopt;
  }
  return KernelFiles::displayText(*brand);
}

}  // namespace corvane::ProcessorBrand
