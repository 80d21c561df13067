// The one navigation state of the application: the page the main window shows, the selected
// monitor tab, whether the assistant's chat panel is open, and the one-shot requests that one
// page leaves for another (a process to highlight on the monitor page, a cleanup category to open,
// an application to select or uninstall on the software page, a cleanup scan to start). Every
// page, menu command and panel changes pages through it.
//
// Main thread only. Every assignment of a field is announced through `changed()` at once, equal
// value or not, so observers see the order of assignments inside an operation.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <CleanupKit/Model/CleanupCategory.hpp>
#include <CleanupKit/Model/CleanupPhase.hpp>
#include <MonitorKit/Processes/MonitoredApplicationExit.hpp>
#include <MonitorKit/Processes/MonitoredProcessIdentity.hpp>
#include <PlatformKit/Signal.hpp>

#include "Services/AI/TovikAction.hpp"
#include "Services/AI/TovikActionGuard.hpp"
#include "Services/Diagnostic/DiagnosticFinding.hpp"
#include "Services/Navigation/AppRoute.hpp"

namespace corvane {

class CleanupService;

// What the navigator reads of the cleanup service to decide whether a scan request is needed.
struct CleanupPreviewFacts {
  CleanupPhase phase;
  bool isAIEnriching = false;
  bool hasFreshPreview = false;
  bool hasGroups = false;

  [[nodiscard]] static CleanupPreviewFacts of(const CleanupService& service);
};

// Whether the cleanup service has, or is about to have, something to show: a scan or cleanup
// under way, an assistant enrichment under way, a fresh preview, or a preview with groups.
[[nodiscard]] bool cleanupPreviewReady(const CleanupPreviewFacts& facts);

class AppNavigator {
 public:
  enum class Property {
    route,
    monitorTab,
    assistantPanelOpen,
    monitorFocusPID,
    monitorFocusName,
    cleanupFocusCategory,
    softwareFocusPath,
    softwareFocusBundleID,
    softwareFocusName,
    pendingUninstallPath,
    pendingUninstallBundleID,
    pendingUninstallName,
    shouldStartCleanupScan,
    settingsFocusSection,
  };

  struct SoftwareFocus {
    std::optional<std::string> path;
    std::optional<std::string> bundleID;
    std::optional<std::string> name;
    bool operator==(const SoftwareFocus&) const = default;
  };

  // Answers whether a cleanup preview is ready (see `cleanupPreviewReady`).
  using PreviewReadiness = std::function<bool()>;

  // The question before an assistant's quit: the message, the explanation and the two buttons,
  // quit first.
  struct QuitPrompt {
    std::string message;
    std::string informativeText;
    std::string quitTitle;
    std::string cancelTitle;
    bool operator==(const QuitPrompt&) const = default;
  };
  // What the confirmed quit of an assistant action works with. Without a confirmer no quit is
  // ever asked for.
  struct QuitSupport {
    // Shows `prompt` modal to the window; `answer` runs once, true for the quit button.
    std::function<void(QuitPrompt prompt, std::function<void(bool)> answer)> confirm;
    std::function<TovikActionGuard::QuitContext()> guardContext;
    std::function<std::optional<MonitoredProcessIdentity>(std::int32_t pid)> readIdentity;
    // The monitor's polite quit, which checks the identity again.
    std::function<MonitoredApplicationExit::Result(const MonitoredProcessIdentity&)> requestExit;

    // This machine's processes; no confirmer.
    [[nodiscard]] static QuitSupport machine();
  };

  // Until `setPreviewReadiness` is called, no preview counts as ready; quits use
  // `QuitSupport::machine()` until `setQuitSupport` gives a confirmer.
  AppNavigator();
  AppNavigator(const AppNavigator&) = delete;
  AppNavigator& operator=(const AppNavigator&) = delete;

  // The application's navigator, created on first use.
  [[nodiscard]] static AppNavigator& shared();

  // Called after each assignment, naming the field.
  [[nodiscard]] Signal<Property>& changed() { return changed_; }

  // The source of the cleanup service's readiness; the owner of the shared cleanup service sets
  // it when it creates the service.
  void setPreviewReadiness(PreviewReadiness readiness) { readiness_ = std::move(readiness); }
  void setQuitSupport(QuitSupport support) { quitSupport_ = std::move(support); }
  [[nodiscard]] const QuitSupport& quitSupport() const { return quitSupport_; }

  // A text for the assistant's chat: a quit the user confirmed that was not carried out.
  [[nodiscard]] Signal<const std::string&>& assistantNotice() { return assistantNotice_; }

  [[nodiscard]] AppRoute route() const { return route_; }
  [[nodiscard]] MonitorTab monitorTab() const { return monitorTab_; }
  [[nodiscard]] bool assistantPanelOpen() const { return assistantPanelOpen_; }
  [[nodiscard]] std::optional<std::int64_t> monitorFocusPID() const { return monitorFocusPID_; }
  [[nodiscard]] const std::optional<std::string>& monitorFocusName() const {
    return monitorFocusName_;
  }
  [[nodiscard]] std::optional<CleanupCategory> cleanupFocusCategory() const {
    return cleanupFocusCategory_;
  }
  [[nodiscard]] const std::optional<std::string>& softwareFocusPath() const {
    return softwareFocusPath_;
  }
  [[nodiscard]] const std::optional<std::string>& softwareFocusBundleID() const {
    return softwareFocusBundleID_;
  }
  [[nodiscard]] const std::optional<std::string>& softwareFocusName() const {
    return softwareFocusName_;
  }
  [[nodiscard]] const std::optional<std::string>& pendingUninstallPath() const {
    return pendingUninstallPath_;
  }
  [[nodiscard]] const std::optional<std::string>& pendingUninstallBundleID() const {
    return pendingUninstallBundleID_;
  }
  [[nodiscard]] const std::optional<std::string>& pendingUninstallName() const {
    return pendingUninstallName_;
  }
  [[nodiscard]] bool shouldStartCleanupScan() const { return shouldStartCleanupScan_; }
  // The settings section (its title key) that the settings page brings into sight when it shows.
  [[nodiscard]] const std::optional<std::string>& settingsFocusSection() const {
    return settingsFocusSection_;
  }

  // The fields that pages, commands and panels write directly.
  void setRoute(AppRoute route);
  void setMonitorTab(MonitorTab tab);
  void setAssistantPanelOpen(bool open);
  void setMonitorFocusPID(std::optional<std::int64_t> pid);
  void setMonitorFocusName(std::optional<std::string> name);
  void setCleanupFocusCategory(std::optional<CleanupCategory> category);
  // The request that the cleanup page start a scan; the assistant's cleanup action sets it.
  void setShouldStartCleanupScan(bool start);
  void setSettingsFocusSection(std::optional<std::string> section);

  // Opens the monitor page on the tab that shows `finding` best, highlighting its process (none:
  // the dashboard, nothing highlighted). The chat panel keeps its state.
  void openMonitor(const std::optional<DiagnosticFinding>& focus);
  // Opens the cleanup page, focusing the Trash for the finding "trash-bin", and withdraws a
  // pending scan request; the page decides itself whether to scan.
  void openCleanup(const std::optional<DiagnosticFinding>& focus);
  // Asks the software page to select an application and shows it.
  void focusSoftware(std::optional<std::string> path, std::optional<std::string> bundleID,
                     std::optional<std::string> name);
  // The pending selection request, taken once; nothing (and no change) when none is pending.
  std::optional<SoftwareFocus> consumeSoftwareFocus();
  void clearPendingUninstall();
  // Takes a pending scan request: true exactly when one was pending and no cleanup preview was
  // ready. A request that meets a ready preview is dropped.
  bool consumeCleanupScanFlag();

  // Carries out an assistant action once the guard (without a list of known applications) has
  // checked it: a page change closes the chat panel; a quit asks the user first and changes no
  // page; `none` does nothing.
  void handle(const TovikAction& action);

  // The monitor tab that shows `finding` best: cpu for a process or an id beginning "cpu" or
  // "proc-", ram for "ram…", disk for "disk…" and "storage-incomplete", network for an id
  // containing "network", else the dashboard. Case-sensitive.
  [[nodiscard]] static MonitorTab monitorTab(const std::optional<DiagnosticFinding>& finding);

 private:
  template <typename T>
  void assign(T& field, T value, Property property) {
    field = std::move(value);
    changed_.emit(property);
  }
  [[nodiscard]] bool previewReady() const { return readiness_ && readiness_(); }
  void setPendingUninstall(const TovikAction& action);
  void confirmQuit(const TovikAction& action);

  Signal<Property> changed_;
  Signal<const std::string&> assistantNotice_;
  PreviewReadiness readiness_;
  QuitSupport quitSupport_;
  AppRoute route_ = AppRoute::diagnostic;
  MonitorTab monitorTab_ = MonitorTab::dashboard;
  bool assistantPanelOpen_ = false;
  std::optional<std::int64_t> monitorFocusPID_;
  std::optional<std::string> monitorFocusName_;
  std::optional<std::string> settingsFocusSection_;
  std::optional<CleanupCategory> cleanupFocusCategory_;
  std::optional<std::string> softwareFocusPath_;
  std::optional<std::string> softwareFocusBundleID_;
  std::optional<std::string> softwareFocusName_;
  std::optional<std::string> pendingUninstallPath_;
  std::optional<std::string> pendingUninstallBundleID_;
  std::optional<std::string> pendingUninstallName_;
  bool shouldStartCleanupScan_ = false;
};

}  // namespace corvane
