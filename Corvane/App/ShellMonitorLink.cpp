#include "App/ShellMonitorLink.hpp"

#include <PlatformKit/MainQueue.hpp>

namespace corvane {
namespace {

// Until the monitor service is part of the application there is nothing to tell and no history
// to save.
class DetachedMonitorLink final : public ShellMonitorLink {
 public:
  void setMainWindowVisible(bool) override {}
  void setMonitorPageVisible(bool) override {}
  void finishRecording(std::function<void()> done) override {
    MainQueue::shared().post(std::move(done));
  }
};

}  // namespace

ShellMonitorLink& ShellMonitorLink::shared() {
  static DetachedMonitorLink link;
  return link;
}

}  // namespace corvane
