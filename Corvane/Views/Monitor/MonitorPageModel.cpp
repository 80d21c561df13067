/*
 * Links the monitor page to the services behind it through a Source of callbacks and signals. The
 * default constructor fills that Source from the shared services, the other takes it ready-made,
 * and both end up subscribed to the two signals with the tools' owner map published. The interval
 * and the tool list are not cached here but read through the Source whenever they are needed.
 */
#include "Views/Monitor/MonitorPageModel.hpp"

#include <MonitorKit/Processes/ProcessOwnerRegistry.hpp>
#include <MonitorKit/Service/MonitorService.hpp>

#include "Foundation/Bridge/ObjectThread.hpp"
#include "Services/Navigation/AppNavigator.hpp"

namespace corvane {
namespace {

MonitorPageModel::Source sharedPageSource() {
  MonitorService& monitor = MonitorService::shared();
  SoftwareService& software = SoftwareService::shared();
  // Each lambda binds to the service itself, not to the local reference, so it stays valid after
  // this function returns.
  return {.refreshInterval = [&monitor] { return monitor.refreshInterval(); },
          .setRefreshInterval = [&monitor](int seconds) { monitor.setRefreshInterval(seconds); },
          .refreshIntervalChanged = &monitor.refreshIntervalChanged,
          .cliTools = [&software] { return software.cliTools(); },
          .softwareChanged = &software.changed(),
          .replaceOwners = &ProcessOwnerRegistry::replaceCLIInventory,
          .navigator = &AppNavigator::shared()};
}

}  // namespace

MonitorPageModel::MonitorPageModel(QObject* parent)
    : MonitorPageModel(sharedPageSource(), parent) {}

MonitorPageModel::MonitorPageModel(Source source, QObject* parent)
    : QObject(parent), source_(std::move(source)) {
  // The signal's value is dropped because the property getter asks the Source again.
  interval_ = connectToObject(*source_.refreshIntervalChanged, *this,
                              [this](int) { Q_EMIT refreshIntervalChanged(); });
  software_ =
      connectToObject(*source_.softwareChanged, *this, [this](SoftwareService::Property property) {
        if (property == SoftwareService::Property::cliTools) {
          publishOwners();
        }
      });
  publishOwners();
}

MonitorPageModel::~MonitorPageModel() {
  clearProcessFocus();
}

void MonitorPageModel::clearProcessFocus() {
  source_.navigator->setMonitorFocusPID(std::nullopt);
  source_.navigator->setMonitorFocusName(std::nullopt);
}

void MonitorPageModel::publishOwners() {
  source_.replaceOwners(ownerMap(source_.cliTools()));
}

std::map<std::string, std::string> MonitorPageModel::ownerMap(const std::vector<CliTool>& tools) {
  std::map<std::string, std::string> owners;
  for (const CliTool& tool : tools) {
    for (const std::string& path : tool.programPaths) {
      // emplace leaves an existing key alone, which keeps the first tool; assigning through
      // operator[] would let the last one win.
      owners.emplace(path, tool.displayName);
    }
  }
  return owners;
}

}  // namespace corvane
