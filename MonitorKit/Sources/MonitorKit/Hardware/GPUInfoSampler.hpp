// Every graphics processor of the machine with a display name, a vendor and its current
// utilisation (see GraphicsRegistry for where the entries come from). Each read is independent
// of the ones before and always publishes a list, possibly empty.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <MonitorKit/Hardware/GPUInfo.hpp>
#include <MonitorKit/Hardware/GraphicsRegistry.hpp>
#include <MonitorKit/Sampling/Sampler.hpp>
#include <MonitorKit/Sampling/SystemRoots.hpp>

namespace corvane {

class GPUInfoSampler final : public Sampler<std::vector<GPUInfo>> {
 public:
  // Create with makeSampler. `pciIdsPath` names the PCI name database
  // (PciIds::machineDatabasePath on the machine).
  GPUInfoSampler(int interval, std::string queueLabel, Callback callback,
                 SamplerEnvironment environment, SystemRoots roots, std::string pciIdsPath);

  // One PCI display device as the naming rules use it.
  struct PCIDisplay {
    // The model text without NUL characters; may be empty.
    std::string model;
    // "Intel", "AMD" or "Apple" from the vendor id; absent for other vendors.
    std::optional<std::string> vendor;
    // Eight lower-case hexadecimal digits: device id, then vendor id, high byte first; empty
    // when an identifier is missing or shorter than two bytes.
    std::string pciToken;

    bool operator==(const PCIDisplay&) const = default;
  };

  // The displays of `entries` in order; an entry without a model is skipped.
  [[nodiscard]] static std::vector<PCIDisplay> pciDisplays(
      const std::vector<PCIDisplayEntry>& entries);

  // One GPU per accelerator with statistics, named from the display its match text contains
  // (each display named once), else from its statistics or its class text; when no accelerator
  // yields one, one GPU per display.
  [[nodiscard]] static std::vector<GPUInfo> gpus(const std::vector<AcceleratorEntry>& accelerators,
                                                 const std::vector<PCIDisplay>& displays);

 protected:
  void read() override;

 private:
  const SystemRoots roots_;
  const std::string pciIdsPath_;
};

}  // namespace corvane
