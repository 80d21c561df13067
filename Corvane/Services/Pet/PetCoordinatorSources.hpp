// What the pet's coordinator reads of other subsystems, as small interfaces that tests script:
// the health scan, the cleanup service, the monitor's snapshot and the navigator's pending
// uninstall. The application's are adapters over the shared services.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <MonitorKit/Service/MonitorSnapshot.hpp>
#include <PlatformKit/Signal.hpp>

#include "Services/Diagnostic/DiagnosticReport.hpp"

namespace corvane {

class PetHealthSource {
 public:
  virtual ~PetHealthSource() = default;
  [[nodiscard]] virtual bool isScanning() const = 0;
  [[nodiscard]] virtual const DiagnosticReport& report() const = 0;
  // Calls `onChange` on every change of the scan's state.
  [[nodiscard]] virtual Connection observe(std::function<void()> onChange) = 0;
};

class PetCleanupSource {
 public:
  virtual ~PetCleanupSource() = default;
  // The cleanup service scans or cleans.
  [[nodiscard]] virtual bool isBusy() const = 0;
  // Reclaimable bytes of the current result.
  [[nodiscard]] virtual std::uint64_t totalBytes() const = 0;
  [[nodiscard]] virtual Connection observe(std::function<void()> onChange) = 0;
};

class PetMonitorSource {
 public:
  virtual ~PetMonitorSource() = default;
  [[nodiscard]] virtual const MonitorSnapshot& snapshot() const = 0;
  // Calls `onSnapshot` with every published snapshot.
  [[nodiscard]] virtual Connection observe(
      std::function<void(const MonitorSnapshot&)> onSnapshot) = 0;
};

class PetNavigatorSource {
 public:
  virtual ~PetNavigatorSource() = default;
  [[nodiscard]] virtual std::optional<std::string> pendingUninstallPath() const = 0;
  [[nodiscard]] virtual std::optional<std::string> pendingUninstallName() const = 0;
};

// Adapters over the application's shared services.
namespace PetServiceSources {

[[nodiscard]] PetHealthSource& health();
[[nodiscard]] PetCleanupSource& cleanup();
[[nodiscard]] PetNavigatorSource& navigator();
[[nodiscard]] std::shared_ptr<PetMonitorSource> monitor();

}  // namespace PetServiceSources
}  // namespace corvane
