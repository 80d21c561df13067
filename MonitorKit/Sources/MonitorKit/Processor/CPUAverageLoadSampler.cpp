/*
 * Reads the load averages and publishes them only when the file could be read and its first three
 * fields are numbers; otherwise the read ends without publishing.
 */
#include <vector>

#include <MonitorKit/Processor/CPUAverageLoadSampler.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/KernelText.hpp>

namespace corvane {

std::optional<CPUAverageLoad> parseLoadAverage(std::string_view text) {
  // Only the first line counts; without a newline find() gives npos and substr() takes the whole
  // text.
  const std::vector<std::string_view> parts = KernelText::fields(text.substr(0, text.find('\n')));
  if (parts.size() < 3) {
    return std::nullopt;
  }
  const auto load1 = KernelText::decimalNumber(parts[0]);
  const auto load5 = KernelText::decimalNumber(parts[1]);
  const auto load15 = KernelText::decimalNumber(parts[2]);
  if (!load1 || !load5 || !load15) {
    return std::nullopt;
  }
  return CPUAverageLoad{*load1, *load5, *load15};
}

CPUAverageLoadSampler::CPUAverageLoadSampler(int interval, std::string queueLabel,
                                             Callback callback, SamplerEnvironment environment,
                                             SystemRoots roots)
    : Sampler(interval, std::move(queueLabel), std::move(callback), std::move(environment)),
      roots_(std::move(roots)) {}

void CPUAverageLoadSampler::read() {
  const Result<std::string> text = FileSystem::readFile(roots_.procPath("loadavg"));
  if (!text) {
    return;
  }
  // Text that does not parse is treated like an unreadable file: no publish, so the earlier
  // averages stand.
  if (const std::optional<CPUAverageLoad> load = parseLoadAverage(*text)) {
    publish(*load);
  }
}

}  // namespace corvane
