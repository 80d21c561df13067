/*
 * Forwards what the menu bar item asks of the monitor straight to the shared service, keeping no
 * state of its own.
 */
#include "Services/MenuBar/MenuBarMonitor.hpp"

#include <MonitorKit/Service/MonitorService.hpp>

namespace corvane {
namespace {

class ServiceMonitor final : public MenuBarMonitor {
 public:
  explicit ServiceMonitor(MonitorService& service) : service_(service) {}

  const MonitorSnapshot& snapshot() const override { return service_.snapshot(); }
  Connection subscribe(std::function<void(const MonitorSnapshot&)> receiver) override {
    return service_.snapshotChanged.connect(std::move(receiver));
  }
  void setMenuBarMetrics(bool cpu, bool ram) override { service_.setMenuBarMetrics(cpu, ram); }
  void setMenuBarPanelVisible(bool visible) override { service_.setMenuBarPanelVisible(visible); }

 private:
  // Not owned; the service has to outlive this adapter.
  MonitorService& service_;
};

}  // namespace

// Each call makes a new adapter, but they all speak to the same service.
std::unique_ptr<MenuBarMonitor> MenuBarMonitor::service() {
  return std::make_unique<ServiceMonitor>(MonitorService::shared());
}

}  // namespace corvane
