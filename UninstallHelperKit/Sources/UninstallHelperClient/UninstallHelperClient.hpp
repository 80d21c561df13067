// The application's one way to the privileged helper: moves a protected bundle that lies directly
// in the applications folder, or an application folder directly in /opt, into the user's Trash,
// enables and disables the helper, and keeps an enabled registration in step with the installed
// build. Operations never overlap: a move, enable or disable while another runs fails with
// "resource_mutation_busy", each waits for a synchronisation under way, and a synchronisation asked
// for during one of them is skipped.
//
// Every operation blocks (systemctl, the helper's socket, the administrator's prompt) and must run
// off the main thread; the dialogs it may ask are shown on the main thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include <CleanupKit/Uninstall/UninstallPrivilegedTrash.hpp>
#include <UninstallHelperClient/HelperApprovalDialogs.hpp>
#include <UninstallHelperClient/HelperClientError.hpp>
#include <UninstallHelperClient/HelperRegistration.hpp>
#include <UninstallHelperClient/HelperSession.hpp>
#include <UninstallHelperIPC/UninstallHelperAuthorization.hpp>

namespace corvane {

class UninstallHelperClient final : public UninstallPrivilegedTrash::Client {
 public:
  static constexpr std::string_view busyCode = "resource_mutation_busy";
  static constexpr std::string_view scopeRejectedCode = "uninstall_helper_scope_rejected";
  static constexpr std::string_view identityChangedCode = "uninstall_identity_changed";
  static constexpr std::string_view resultUnknownCode = "uninstall_system_result_unknown";

  struct Settings {
    // The folder two levels above the running `corvane`, links resolved.
    std::string installationRoot;
    // The folder whose bundles the helper moves.
    std::string applicationsFolder;
    // The folder whose application folders outside any package the helper moves; empty: none.
    std::string unpackagedApplicationsFolder;
    std::string socketPath;
    std::string systemctlPath;
    // pkaction, for the check of the action's definition before the prompt.
    UninstallHelperAuthorization::Tools authorizationTools;
    UserDefaults* defaults = nullptr;
    // The user's home folder in the user database, whose Trash the helper moves into.
    std::function<std::optional<std::string>()> userHome;
    std::function<Expected<void, UninstallHelperFailure>(std::string_view root)> validateHelper;
    std::vector<std::uint64_t> retryDelaysMs = HelperRegistrationCore::retryDelaysMs;
    HelperSession::Timeouts sessionTimeouts;
  };

  explicit UninstallHelperClient(Settings settings);
  ~UninstallHelperClient() override;
  UninstallHelperClient(const UninstallHelperClient&) = delete;
  UninstallHelperClient& operator=(const UninstallHelperClient&) = delete;

  // The client of the installation this process runs from: its root from /proc/self/exe,
  // "/Applications" and "/opt", the build's socket below /run and /usr/bin/systemctl.
  [[nodiscard]] static UninstallHelperClient& shared();
  // `shared()` as the uninstall engine holds it.
  [[nodiscard]] static std::shared_ptr<UninstallHelperClient> sharedPointer();

  // Where the dialogs are shown; until one is set every dialog is declined.
  void setPresenter(HelperApprovalDialogs::Presenter presenter, MainQueue& queue);
  // Asks a question directly, without the main queue (tests).
  void setConfirm(HelperApprovalDialogs::Confirm confirm);

  [[nodiscard]] Expected<UninstallResult, Error> move(const UninstallRequest& request,
                                                      const std::stop_token& stop) override;
  // Registers and enables the helper as needed and greets it once.
  [[nodiscard]] HelperClientExpected<void> enable(const std::stop_token& stop = {});
  [[nodiscard]] HelperClientExpected<void> disable();
  // Brings an enabled registration up to date; never fails.
  void synchronizeRegistrationIfNeeded();
  // The same on a thread of its own; returns at once.
  void startSynchronization();
  // What the helper panel shows (runs systemctl).
  [[nodiscard]] HelperRegistration::State state() const;

  [[nodiscard]] const HelperRegistration& registration() const { return registration_; }

 private:
  // Waits for a synchronisation under way, then claims the client: false when it is busy.
  [[nodiscard]] bool claim();
  void release();
  [[nodiscard]] HelperClientExpected<std::unique_ptr<HelperSession>> openVerifiedSession(
      const UninstallHelperEndpoint& endpoint, const std::stop_token& stop) const;
  [[nodiscard]] HelperClientExpected<void> prepareTrash() const;
  [[nodiscard]] bool confirm(const HelperApprovalDialogs::Texts& texts) const;

  Settings settings_;
  HelperRegistration registration_;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool busy_ = false;
  bool synchronizing_ = false;
  std::uint64_t synchronizations_ = 0;
  HelperApprovalDialogs::Confirm confirm_;
  std::list<std::jthread> starters_;
};

}  // namespace corvane
