// The monitor page's own model: the sampling interval it shows and changes, the owners of the
// command-line tools' programs that it hands to the process identities while the page exists
// (from the software service's current list at once, then on each change), and the navigator's
// process focus, which it clears when the page goes away.
// Main thread only.
#pragma once

#include <QObject>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>

#include <CleanupKit/CliTools/CliTool.hpp>
#include <CleanupKit/Uninstall/SoftwareService.hpp>
#include <PlatformKit/Signal.hpp>

namespace corvane {

class AppNavigator;

class MonitorPageModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(int refreshInterval READ refreshInterval NOTIFY refreshIntervalChanged)

 public:
  // What the page reaches. The signals and the navigator must outlive the model.
  struct Source {
    std::function<int()> refreshInterval;
    std::function<void(int)> setRefreshInterval;
    Signal<int>* refreshIntervalChanged = nullptr;
    std::function<std::vector<CliTool>()> cliTools;
    Signal<SoftwareService::Property>* softwareChanged = nullptr;
    std::function<void(const std::map<std::string, std::string>&)> replaceOwners;
    AppNavigator* navigator = nullptr;
  };

  // On the shared monitor and software services, the process owner registry and the navigator.
  explicit MonitorPageModel(QObject* parent = nullptr);
  MonitorPageModel(Source source, QObject* parent = nullptr);
  Q_DISABLE_COPY_MOVE(MonitorPageModel)
  ~MonitorPageModel() override;

  [[nodiscard]] int refreshInterval() const { return source_.refreshInterval(); }
  Q_INVOKABLE void setRefreshInterval(int seconds) { source_.setRefreshInterval(seconds); }
  // Clears the navigator's process focus: the pid, then the name.
  Q_INVOKABLE void clearProcessFocus();

  // Executable path → the tool's display name, in list order; the first tool naming a path wins.
  [[nodiscard]] static std::map<std::string, std::string> ownerMap(
      const std::vector<CliTool>& tools);

 Q_SIGNALS:
  void refreshIntervalChanged();

 private:
  void publishOwners();

  Source source_;
  Connection interval_;
  Connection software_;
};

}  // namespace corvane
