/*
 * Connects the pet's small source interfaces to the application's shared services. The adapters
 * keep no state: each read asks the service again, so callers get its current value, and `observe`
 * hands back the service's own connection, which the caller holds. The accessors at the end give
 * out one adapter of each kind, created on first use.
 */
#include "Services/Pet/PetCoordinatorSources.hpp"

#include <variant>

#include <CleanupKit/Junk/CleanupService.hpp>
#include <MonitorKit/Service/MonitorService.hpp>

#include "Services/Diagnostic/DiagnosticScanService.hpp"
#include "Services/Navigation/AppNavigator.hpp"

namespace corvane::PetServiceSources {
namespace {

class HealthAdapter final : public PetHealthSource {
 public:
  bool isScanning() const override { return DiagnosticScanService::shared().isScanning(); }
  const DiagnosticReport& report() const override {
    return DiagnosticScanService::shared().report();
  }
  Connection observe(std::function<void()> onChange) override {
    // The service names the property that changed; it is dropped here because observers take no
    // argument and read the source again.
    return DiagnosticScanService::shared().changed().connect(
        [onChange = std::move(onChange)](DiagnosticScanService::Property) { onChange(); });
  }
};

class CleanupAdapter final : public PetCleanupSource {
 public:
  bool isBusy() const override {
    // The phase is a variant, and two of its alternatives count as work: scanning and cleaning. In
    // any other phase the source reports itself idle.
    const auto& state = CleanupService::shared().phase().state;
    return std::holds_alternative<CleanupPhase::Scanning>(state) ||
           std::holds_alternative<CleanupPhase::Cleaning>(state);
  }
  std::uint64_t totalBytes() const override { return CleanupService::shared().totalBytes(); }
  Connection observe(std::function<void()> onChange) override {
    return CleanupService::shared().changed().connect(
        [onChange = std::move(onChange)](CleanupService::Property) { onChange(); });
  }
};

class NavigatorAdapter final : public PetNavigatorSource {
 public:
  std::optional<std::string> pendingUninstallPath() const override {
    return AppNavigator::shared().pendingUninstallPath();
  }
  std::optional<std::string> pendingUninstallName() const override {
    return AppNavigator::shared().pendingUninstallName();
  }
};

class MonitorAdapter final : public PetMonitorSource {
 public:
  const MonitorSnapshot& snapshot() const override { return MonitorService::shared().snapshot(); }
  Connection observe(std::function<void(const MonitorSnapshot&)> onSnapshot) override {
    // Unlike the other two sources, the snapshot itself is passed on to the observer.
    return MonitorService::shared().snapshotChanged.connect(std::move(onSnapshot));
  }
};

}  // namespace

PetHealthSource& health() {
  static HealthAdapter adapter;
  return adapter;
}

PetCleanupSource& cleanup() {
  static CleanupAdapter adapter;
  return adapter;
}

PetNavigatorSource& navigator() {
  static NavigatorAdapter adapter;
  return adapter;
}

std::shared_ptr<PetMonitorSource> monitor() {
  // The static pointer keeps the adapter alive between calls, so a weak pointer taken from it, as
  // in the coordinator, does not expire while the application runs.
  static const auto adapter = std::make_shared<MonitorAdapter>();
  return adapter;
}

}  // namespace corvane::PetServiceSources
