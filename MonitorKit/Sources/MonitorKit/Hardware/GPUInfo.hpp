// One graphics processor as readers see it: a display name, a vendor and how busy it is.
// GPUInfoSampler builds the list; the host summary and every history frame use it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <PlatformKit/PlatformError.hpp>

namespace corvane {

struct GPUInfo {
  // "Apple", "AMD", "Intel" or the vendor found for a PCI display; absent when none was found.
  std::optional<std::string> vendor;
  // The display name; never empty when the sampler made it.
  std::string model;
  // Busy fraction 0.0 to 1.0 in steps of 0.01; absent without a usable figure.
  std::optional<double> utilization;
  // Core count; no sampler fills it.
  std::optional<std::int64_t> cores;

  // model immediately followed by vendor, or model alone without a vendor.
  [[nodiscard]] std::string id() const { return vendor ? model + *vendor : model; }

  bool operator==(const GPUInfo&) const = default;

  // {"vendor", "model", "utilization", "cores"} with absent fields left out.
  [[nodiscard]] std::string jsonText() const;
  // "model" is required; the others may be missing or null. A value of the wrong type is an error
  // of the "json" domain.
  [[nodiscard]] static Result<GPUInfo> fromJSON(std::string_view text);
};

}  // namespace corvane
