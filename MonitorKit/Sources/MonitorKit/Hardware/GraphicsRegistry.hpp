// The graphics processors of the machine in the two shapes the GPU sampler's rules read: one
// accelerator entry per GPU (its class text, busy figure and PCI match text) and one PCI display
// entry per GPU on the PCI bus (its model name and identifiers). Both come from the cards of
// sys/class/drm (card0, card1, …; connector folders such as card0-eDP-1 are not cards).
//
// The class text names the driver, with the vendor in front where the sampler's naming rules
// need it ("Intel i915", "Intel xe", "AMD radeon", "Apple AGX asahi"; "amdgpu" says AMD by
// itself). The busy figure is the driver's gpu_busy_percent, where it has one. Model names come
// from the pci.ids database, empty without it. Firmware framebuffers and virtual test devices
// are not GPUs and are left out.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <MonitorKit/Hardware/PciIds.hpp>
#include <MonitorKit/Sampling/SystemRoots.hpp>

namespace corvane {

// A statistic as an accelerator reports it.
using PerformanceStatistic = std::variant<std::int64_t, double, std::string>;

struct AcceleratorEntry {
  // "Device Utilization %", "GPU Activity(%)", "model"; absent when the entry has no statistics.
  std::optional<std::map<std::string, PerformanceStatistic, std::less<>>> performanceStatistics;
  std::optional<std::string> ioClass;
  // "0x" + device id + vendor id, four hexadecimal digits each.
  std::optional<std::string> pciMatch;
  std::optional<std::string> pciPrimaryMatch;

  bool operator==(const AcceleratorEntry&) const = default;
};

struct PCIDisplayEntry {
  // The model name as bytes; absent when the device gives none.
  std::optional<std::string> model;
  // The identifiers as little-endian bytes, low byte first.
  std::optional<std::string> vendorId;
  std::optional<std::string> deviceId;

  bool operator==(const PCIDisplayEntry&) const = default;
};

struct GraphicsRegistry {
  std::vector<AcceleratorEntry> accelerators;
  std::vector<PCIDisplayEntry> displays;

  // The cards under `roots`, named from the pci.ids database at `pciIdsPath` when present.
  [[nodiscard]] static GraphicsRegistry read(const SystemRoots& roots, std::string_view pciIdsPath);
};

}  // namespace corvane
