/*
 * Reads and changes the helper's registration through the access functions: the first closure
 * given to `work_` makes the blocking calls, the second writes the members. State, busy flag and
 * failure share the one `changed` signal, so QML reads them together. A change replaces all three,
 * while a plain refresh writes only the state.
 */
#include "Views/Software/UninstallHelperSettingsModel.hpp"

#include <optional>
#include <string>
#include <utility>

#include "Foundation/Localization/L10n.hpp"

namespace corvane {

UninstallHelperSettingsModel::UninstallHelperSettingsModel(UninstallHelperAccess access,
                                                           MainQueue& queue, QObject* parent)
    : QObject(parent), access_(std::move(access)), work_(queue) {}

UninstallHelperSettingsModel::Registration UninstallHelperSettingsModel::registration() const {
  switch (state_) {
    case State::unavailable:
      return Unavailable;
    case State::notRegistered:
      return NotRegistered;
    case State::requiresApproval:
      return RequiresApproval;
    case State::enabled:
      return Enabled;
  }
  return Unavailable;
}

QString UninstallHelperSettingsModel::stateLine() const {
  switch (state_) {
    case State::unavailable:
      return QString::fromStdString(L10n::string("uninstall.helper.unavailable"));
    case State::notRegistered:
      return QString::fromStdString(L10n::string("uninstall.helper.not_registered"));
    case State::requiresApproval:
      return QString::fromStdString(L10n::string("uninstall.helper.approval"));
    case State::enabled:
      return QString::fromStdString(L10n::string("uninstall.helper.enabled"));
  }
  return {};
}

QList<UninstallErrorValue> UninstallHelperSettingsModel::failureValues() const {
  return UninstallErrorText::values(failure_);
}

void UninstallHelperSettingsModel::refresh(std::function<void()> then) {
  // The working closure takes a copy of `access_` instead of `this`, so it touches no member off
  // the main thread. Synchronising comes first so that the reading shows its effect.
  work_.run(
      [access = access_] {
        access.synchronize();
        return access.state();
      },
      [this, then = std::move(then)](State state) {
        state_ = state;
        Q_EMIT changed();
        if (then) {
          then();
        }
      });
}

void UninstallHelperSettingsModel::perform(bool disable) {
  // A request made while another is under way is dropped, not queued.
  if (busy_) {
    return;
  }
  busy_ = true;
  failure_.clear();
  Q_EMIT changed();
  work_.run(
      [access = access_, disable] {
        const std::optional<std::string> failure = disable ? access.disable() : access.enable();
        std::vector<UninstallErrorText::Entry> entries;
        if (failure) {
          entries = UninstallErrorText::entries({*failure});
        }
        // The state is read after a failure too, so the panel shows the registration as it stands
        // and not as the request wanted it.
        return std::pair{entries, access.state()};
      },
      [this](const std::pair<std::vector<UninstallErrorText::Entry>, State>& outcome) {
        failure_ = outcome.first;
        state_ = outcome.second;
        busy_ = false;
        Q_EMIT changed();
      });
}

}  // namespace corvane
