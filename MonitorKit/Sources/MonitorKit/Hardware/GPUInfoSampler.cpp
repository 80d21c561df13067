/*
 * Turns raw graphics registry entries into the published list of GPUs. Each read takes a new
 * registry, reduces its PCI entries to a name, vendor and match token, then pairs accelerators
 * with displays by looking for that token in the accelerator's match text. Names come from the
 * paired display first, then from the statistics when nothing was paired, then from the class
 * text. The pairing and naming steps are static and work only on their arguments.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include <MonitorKit/Hardware/GPUInfoSampler.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane {
namespace {

using Statistics = std::map<std::string, PerformanceStatistic, std::less<>>;

std::optional<std::string> vendorOf(const std::optional<std::string>& vendorId) {
  if (!vendorId || vendorId->size() < 2) {
    return std::nullopt;
  }
  // Identifiers arrive low byte first, so Intel's 0x8086 is the bytes 0x86, 0x80.
  const auto low = static_cast<unsigned char>((*vendorId)[0]);
  const auto high = static_cast<unsigned char>((*vendorId)[1]);
  if (low == 0x86 && high == 0x80) {
    return "Intel";
  }
  if (low == 0x02 && high == 0x10) {
    return "AMD";
  }
  if ((low == 0x6B && high == 0x10) || (low == 0x02 && high == 0x00)) {
    return "Apple";
  }
  return std::nullopt;
}

std::string tokenOf(const std::optional<std::string>& deviceId,
                    const std::optional<std::string>& vendorId) {
  if (!deviceId || !vendorId || deviceId->size() < 2 || vendorId->size() < 2) {
    return {};
  }
  // Eight digits plus the terminating NUL. Bytes are printed in reverse to undo the little-endian
  // order: device 9B 3E with vendor 86 80 gives "3e9b8086".
  std::array<char, 9> token{};
  std::snprintf(token.data(), token.size(), "%02hhx%02hhx%02hhx%02hhx", (*deviceId)[1],
                (*deviceId)[0], (*vendorId)[1], (*vendorId)[0]);
  return std::string(token.data(), 8);
}

std::optional<std::int64_t> wholeNumber(const Statistics& statistics, std::string_view key) {
  const auto found = statistics.find(key);
  if (found == statistics.end()) {
    return std::nullopt;
  }
  if (const auto* integer = std::get_if<std::int64_t>(&found->second)) {
    return *integer;
  }
  if (const auto* number = std::get_if<double>(&found->second)) {
    // The largest int64 has no exact double, so the upper bound is 2^63 itself and is excluded;
    // -2^63 is exact and allowed. Casting a value outside this range would be undefined.
    constexpr double limit = 9223372036854775808.0;  // 2^63
    if (std::isfinite(*number) && std::floor(*number) == *number && *number >= -limit &&
        *number < limit) {
      return static_cast<std::int64_t>(*number);
    }
  }
  return std::nullopt;
}

std::optional<double> utilizationOf(const Statistics& statistics) {
  std::optional<std::int64_t> percent = wholeNumber(statistics, "Device Utilization %");
  // The second key is consulted only when the first is missing or not a whole number; a reported 0
  // counts as a figure and is kept.
  if (!percent) {
    percent = wholeNumber(statistics, "GPU Activity(%)");
  }
  if (!percent) {
    return std::nullopt;
  }
  // Clamping before the division keeps the fraction within 0 to 1: 42 gives 0.42 and 137 gives
  // 1.0.
  return static_cast<double>(std::clamp<std::int64_t>(*percent, 0, 100)) / 100.0;
}

std::string textStatistic(const Statistics& statistics, std::string_view key) {
  const auto found = statistics.find(key);
  if (found == statistics.end()) {
    return {};
  }
  const auto* text = std::get_if<std::string>(&found->second);
  return text != nullptr ? *text : std::string();
}

}  // namespace

GPUInfoSampler::GPUInfoSampler(int interval, std::string queueLabel, Callback callback,
                               SamplerEnvironment environment, SystemRoots roots,
                               std::string pciIdsPath)
    : Sampler(interval, std::move(queueLabel), std::move(callback), std::move(environment)),
      roots_(std::move(roots)),
      pciIdsPath_(std::move(pciIdsPath)) {}

std::vector<GPUInfoSampler::PCIDisplay> GPUInfoSampler::pciDisplays(
    const std::vector<PCIDisplayEntry>& entries) {
  std::vector<PCIDisplay> displays;
  for (const PCIDisplayEntry& entry : entries) {
    if (!entry.model) {
      continue;
    }
    PCIDisplay display;
    // An empty model is kept, unlike an absent one, because the entry's vendor and token can still
    // serve the pairing in gpus.
    display.model = *entry.model;
    std::erase(display.model, '\0');
    display.vendor = vendorOf(entry.vendorId);
    display.pciToken = tokenOf(entry.deviceId, entry.vendorId);
    displays.push_back(std::move(display));
  }
  return displays;
}

std::vector<GPUInfo> GPUInfoSampler::gpus(const std::vector<AcceleratorEntry>& accelerators,
                                          const std::vector<PCIDisplay>& displays) {
  std::vector<GPUInfo> result;
  // Marks displays already paired. Two identical cards have the same token, so without this both
  // would take the first display and the second would never be used.
  std::vector<bool> used(displays.size(), false);
  for (std::size_t index = 0; index < accelerators.size(); ++index) {
    const AcceleratorEntry& accelerator = accelerators[index];
    if (!accelerator.performanceStatistics) {
      continue;
    }
    const Statistics& statistics = *accelerator.performanceStatistics;
    const std::string className = accelerator.ioClass.value_or("GPU");
    GPUInfo gpu;
    gpu.utilization = utilizationOf(statistics);
    gpu.model = textStatistic(statistics, "model");

    // Tokens use lower-case digits, so the match text is lowered to compare with them.
    const std::string match =
        Text::lowercased(accelerator.pciMatch.value_or(accelerator.pciPrimaryMatch.value_or("")));
    for (std::size_t position = 0; position < displays.size(); ++position) {
      const PCIDisplay& display = displays[position];
      if (used[position] || display.pciToken.empty() ||
          match.find(display.pciToken) == std::string::npos) {
        continue;
      }
      used[position] = true;
      // This replaces a model from the statistics even when the display's own is empty; the class
      // text then supplies the name. The vendor survives if the class is not recognised either.
      gpu.model = display.model;
      gpu.vendor = display.vendor;
      break;
    }

    if (gpu.model.empty()) {
      const std::string lowerClass = Text::lowercased(className);
      if (lowerClass.find("agx") != std::string::npos) {
        gpu.model = "Apple GPU";
        gpu.vendor = "Apple";
      } else if (lowerClass.find("amd") != std::string::npos) {
        gpu.model = "AMD Graphics";
        gpu.vendor = "AMD";
      } else if (lowerClass.find("intel") != std::string::npos) {
        gpu.model = "Intel Graphics";
        gpu.vendor = "Intel";
      } else {
        // The number is the position in the accelerator list, counting entries skipped for lack of
        // statistics, so the first GPU in the result may be "GPU #2".
        gpu.model = "GPU #" + std::to_string(index + 1);
      }
    }
    result.push_back(std::move(gpu));
  }
  if (result.empty()) {
    for (const PCIDisplay& display : displays) {
      result.push_back(GPUInfo{display.vendor, display.model, std::nullopt, std::nullopt});
    }
  }
  return result;
}

void GPUInfoSampler::read() {
  const GraphicsRegistry registry = GraphicsRegistry::read(roots_, pciIdsPath_);
  publish(gpus(registry.accelerators, pciDisplays(registry.displays)));
}

}  // namespace corvane
