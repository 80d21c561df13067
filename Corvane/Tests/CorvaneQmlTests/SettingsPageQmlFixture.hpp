// Settings page models for QML tests over the test's defaults: a login item the test sets, a
// menu bar item that only counts, a fixed monitor reading, a helper that is not registered, the
// build's addresses given by the test, and an assistant section over a settings store of its own
// (keys in memory, defaults in a temporary file), a local model manager that is never asked and a
// connection test that answers at once.
#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <memory>
#include <string>

#include <PlatformKit/KeyStore.hpp>
#include <PlatformKit/MainQueue.hpp>
#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/UUID.hpp>
#include <PlatformKit/UserDefaults.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "Services/AI/AISettingsStore.hpp"
#include "Tests/CorvaneTests/Views/LiveReadings/LiveReadingsSample.hpp"
#include "Views/Settings/SettingsPageModel.hpp"

class SettingsPageQmlFixture : public QObject {
  Q_OBJECT
  Q_PROPERTY(int installs READ installs NOTIFY countsChanged)
  Q_PROPERTY(int removals READ removals NOTIFY countsChanged)
  // Stores and announcements of the assistant settings.
  Q_PROPERTY(int aiSaves READ aiSaves NOTIFY countsChanged)
  Q_PROPERTY(int aiAnnouncements READ aiAnnouncements NOTIFY countsChanged)

 public:
  using QObject::QObject;

  [[nodiscard]] int installs() const { return installs_; }
  [[nodiscard]] int removals() const { return removals_; }
  [[nodiscard]] int aiSaves() const { return aiSaves_; }
  [[nodiscard]] int aiAnnouncements() const { return aiAnnouncements_; }

  // A page; `echoHost` says whether the public address lookup exists, `addresses` whether the
  // build has a support address and a web site. The page stays until `release()`.
  Q_INVOKABLE corvane::SettingsPageModel* page(bool echoHost, bool addresses) {
    using namespace std::chrono_literals;
    corvane::SettingsPageEnvironment environment;
    environment.defaults = &corvane::UserDefaults::standard();
    environment.notifications = &corvane::NotificationCenter::shared();
    environment.systemLanguage = [this] { return systemLanguage_; };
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
    environment.trayAvailable = [this] { return trayAvailable_; };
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
    environment.assistant = assistantEnvironment();
    page_ = std::make_unique<corvane::SettingsPageModel>(std::move(environment));
    return page_.get();
  }

  // The language the system prefers, for the picker while none is stored.
  Q_INVOKABLE void setSystemLanguageEnglish(bool english) {
    systemLanguage_ = english ? corvane::AppLanguage::english : corvane::AppLanguage::chinese;
  }

  // Whether the next page finds a tray on the desktop.
  Q_INVOKABLE void setTrayAvailable(bool available) { trayAvailable_ = available; }

  Q_INVOKABLE void setLoginStatusApproval() {
    loginStatus_ = corvane::LaunchAtLoginStatus::requiresApproval;
  }

  // Stores the assistant settings the next page starts from: `mode` by its raw value, with a
  // key for the default profile when `key` is not empty.
  Q_INVOKABLE void storeAssistant(const QString& mode, const QString& baseURL, const QString& key,
                                  bool acknowledged) {
    auto settings = aiStore().load();
    settings.mode = corvane::fromRaw<corvane::AISettings::Mode>(mode.toStdString())
                        .value_or(corvane::AISettings::Mode::cloud);
    settings.baseURL = baseURL.toStdString();
    settings.apiKey = key.toStdString();
    settings.cloudPrivacyAcknowledged = acknowledged;
    for (auto& profile : settings.cloudProfiles) {
      profile.baseURL = settings.baseURL;
      profile.apiKey = settings.apiKey;
    }
    (void)aiStore().save(settings);
  }

  Q_INVOKABLE void release() {
    page_.reset();
    aiStore_.reset();
    aiDefaults_.reset();
    aiKeys_ = std::make_unique<corvane::InMemoryKeyStore>();
    aiSaves_ = 0;
    aiAnnouncements_ = 0;
    loginStatus_ = corvane::LaunchAtLoginStatus::notRegistered;
    systemLanguage_ = corvane::AppLanguage::chinese;
    installs_ = 0;
    removals_ = 0;
    trayAvailable_ = true;
  }

 Q_SIGNALS:
  void countsChanged();

 private:
  corvane::AISettingsStore& aiStore() {
    if (!aiStore_) {
      // Each page after a release starts from nothing stored.
      const std::string file =
          aiFolder_ / ("ai-defaults-" + std::to_string(++aiGeneration_) + ".json");
      aiDefaults_ =
          std::make_unique<corvane::UserDefaults>(file, corvane::NotificationCenter::shared());
      aiStore_ = std::make_unique<corvane::AISettingsStore>(*aiDefaults_, *aiKeys_);
    }
    return *aiStore_;
  }

  corvane::AssistantSettingsEnvironment assistantEnvironment() {
    corvane::AssistantSettingsEnvironment environment;
    environment.load = [this] { return aiStore().load(); };
    environment.save = [this](const corvane::AISettings& settings) {
      ++aiSaves_;
      Q_EMIT countsChanged();
      return aiStore().save(settings);
    };
    environment.deleteAPIKey = [this](const std::string& id) {
      return aiStore().deleteAPIKey(id, true);
    };
    environment.announce = [this] {
      ++aiAnnouncements_;
      Q_EMIT countsChanged();
    };
    environment.testConnection =
        [](const corvane::AISettings&, std::function<void(std::string)> completion,
           corvane::CancellationToken) { completion("Connected. The model replied: ok"); };
    environment.localModels = &manager_;
    environment.newID = [] { return corvane::UUID().uuidString(); };
    return environment;
  }

  corvane::testing::TemporaryDirectory aiFolder_;
  std::unique_ptr<corvane::InMemoryKeyStore> aiKeys_ =
      std::make_unique<corvane::InMemoryKeyStore>();
  std::unique_ptr<corvane::UserDefaults> aiDefaults_;
  std::unique_ptr<corvane::AISettingsStore> aiStore_;
  corvane::OllamaModelManager manager_{
      corvane::OllamaModelManager::Settings{.prepareRuntime = [](auto&&...) {}},
      corvane::MainQueue::shared()};
  int aiGeneration_ = 0;
  int aiSaves_ = 0;
  int aiAnnouncements_ = 0;
  std::unique_ptr<corvane::SettingsPageModel> page_;
  corvane::AppLanguage systemLanguage_ = corvane::AppLanguage::chinese;
  corvane::LaunchAtLoginStatus loginStatus_ = corvane::LaunchAtLoginStatus::notRegistered;
  int installs_ = 0;
  bool trayAvailable_ = true;
  int removals_ = 0;
};
