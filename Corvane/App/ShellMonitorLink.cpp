/*
 * Forwards the shell's visibility reports and its request for a final record to the shared monitor
 * service.
 */
#include "App/ShellMonitorLink.hpp"

#include <MonitorKit/History/MonitorHistoryRecorder.hpp>
#include <MonitorKit/Service/MonitorService.hpp>

namespace corvane {
namespace {

// The shared monitor service, created on the first report.
class MonitorServiceLink final : public ShellMonitorLink {
 public:
  void setMainWindowVisible(bool visible) override {
    MonitorService::shared().setMainWindowVisible(visible);
  }
  void setMonitorPageVisible(bool visible) override {
    MonitorService::shared().setMonitorPageVisible(visible);
  }
  void finishRecording(std::function<void()> done) override {
    MonitorService::shared().history().finishRecording(std::move(done));
  }
};

}  // namespace

// The link is built on the first call and holds no state; the service is looked up in each method,
// so obtaining the link does not touch it.
ShellMonitorLink& ShellMonitorLink::shared() {
  static MonitorServiceLink link;
  return link;
}

}  // namespace corvane
