// Settings page models for QML tests over the test's defaults: a login item the test sets, a
// menu bar item that only counts, a fixed monitor reading, a helper that is not registered, and
// the build's addresses given by the test.
#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <memory>

#include <PlatformKit/MainQueue.hpp>
#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/UserDefaults.hpp>

#include "../CorvaneTests/LiveReadingsSample.hpp"
#include "Views/Settings/SettingsPageModel.hpp"

class SettingsPageQmlFixture : public QObject {
  Q_OBJECT
  Q_PROPERTY(int installs READ installs NOTIFY countsChanged)
  Q_PROPERTY(int removals READ removals NOTIFY countsChanged)

 public:
  using QObject::QObject;

  [[nodiscard]] int installs() const { return installs_; }
  [[nodiscard]] int removals() const { return removals_; }

  // A page; `echoHost` says whether the public address lookup exists, `addresses` whether the
  // build has a support address and a web site. The page stays until `release()`.
  Q_INVOKABLE corvane::SettingsPageModel* page(bool echoHost, bool addresses) {
    using namespace std::chrono_literals;
    corvane::SettingsPageEnvironment environment;
    environment.defaults = &corvane::UserDefaults::standard();
    environment.notifications = &corvane::NotificationCenter::shared();
    environment.loginStatus = [this] { return loginStatus_; };
    environment.setLaunchAtLogin = [this](bool enabled) {
      loginStatus_ = enabled ? corvane::LaunchAtLoginStatus::enabled
                             : corvane::LaunchAtLoginStatus::notRegistered;
      return corvane::LaunchAtLoginResult{true, loginStatus_, std::nullopt};
    };
    environment.setMenuBarInstalled = [this](bool installed) {
      ++(installed ? installs_ : removals_);
      Q_EMIT countsChanged();
    };
    environment.refreshMenuBar = [] {};
    environment.menuBarPanelShown = [] { return false; };
    environment.toggleMenuBarPanel = [] {};
    environment.snapshot = [] { return corvane::testing::liveReadingsSample(); };
    environment.now = [] { return corvane::testing::liveReadingsSampleTime + 1s; };
    environment.publicAddressAvailable = echoHost;
    environment.applyPublicIPLookup = [](bool) {};
    environment.version = "1.4.0";
    if (addresses) {
      environment.supportEmail = "support@example.org";
      environment.website = "https://corvane.example.org/corvane/";
    }
    environment.helper.synchronize = [] {};
    environment.helper.state = [] { return corvane::UninstallHelperAccess::State::notRegistered; };
    environment.helper.enable = [] { return std::optional<std::string>(); };
    environment.helper.disable = [] { return std::optional<std::string>(); };
    environment.queue = &corvane::MainQueue::shared();
    page_ = std::make_unique<corvane::SettingsPageModel>(std::move(environment));
    return page_.get();
  }

  Q_INVOKABLE void setLoginStatusApproval() {
    loginStatus_ = corvane::LaunchAtLoginStatus::requiresApproval;
  }

  Q_INVOKABLE void release() {
    page_.reset();
    loginStatus_ = corvane::LaunchAtLoginStatus::notRegistered;
    installs_ = 0;
    removals_ = 0;
  }

 Q_SIGNALS:
  void countsChanged();

 private:
  std::unique_ptr<corvane::SettingsPageModel> page_;
  corvane::LaunchAtLoginStatus loginStatus_ = corvane::LaunchAtLoginStatus::notRegistered;
  int installs_ = 0;
  int removals_ = 0;
};
