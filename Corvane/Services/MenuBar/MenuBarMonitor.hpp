// What the menu bar item needs of the monitor service; the application's is the shared service,
// tests use their own.
#pragma once

#include <functional>
#include <memory>

#include <MonitorKit/Service/MonitorSnapshot.hpp>
#include <PlatformKit/Signal.hpp>

namespace corvane {

class MenuBarMonitor {
 public:
  MenuBarMonitor() = default;
  MenuBarMonitor(const MenuBarMonitor&) = delete;
  MenuBarMonitor& operator=(const MenuBarMonitor&) = delete;
  virtual ~MenuBarMonitor() = default;

  // The shared monitor service.
  [[nodiscard]] static std::unique_ptr<MenuBarMonitor> service();

  [[nodiscard]] virtual const MonitorSnapshot& snapshot() const = 0;
  // Every published snapshot, on the main thread, until the connection goes.
  [[nodiscard]] virtual Connection subscribe(
      std::function<void(const MonitorSnapshot&)> receiver) = 0;
  virtual void setMenuBarMetrics(bool cpu, bool ram) = 0;
  virtual void setMenuBarPanelVisible(bool visible) = 0;
};

}  // namespace corvane
