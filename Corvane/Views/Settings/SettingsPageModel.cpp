// The settings page's general, scan permission and about state.
#include "Views/Settings/SettingsPageModel.hpp"

#include <MonitorKit/Network/NetworkUsageSampler.hpp>

#include "Foundation/Bridge/ObjectThread.hpp"
#include "Foundation/Localization/L10n.hpp"
#include "Foundation/Localization/QtText.hpp"
#include "Views/Settings/SettingsGeneralRules.hpp"

namespace corvane {
namespace {

namespace Rules = SettingsGeneralRules;

// Looked up at each call rather than kept, so languageChanged() can fetch the text again.
QString approvalText() {
  return localizedText(textKey("settings.launch_needs_approval"));
}

}  // namespace

SettingsPageModel::SettingsPageModel(QObject* parent)
    : SettingsPageModel(SettingsPageEnvironment::current(), parent) {}

// The parameter is moved from first, so the helper panel is built from environment_, which is
// declared before helperPanel_ and therefore initialised before it. The queue is dereferenced
// without a check, as are the defaults below; only the notification center may be null.
SettingsPageModel::SettingsPageModel(SettingsPageEnvironment environment, QObject* parent)
    : QObject(parent),
      environment_(std::move(environment)),
      helperPanel_(std::make_unique<UninstallHelperSettingsModel>(environment_.helper,
                                                                  *environment_.queue)) {
  if (environment_.assistant.localModels != nullptr) {
    assistant_ = std::make_unique<AssistantSettingsModel>(environment_.assistant);
  }
  // Unlike the chip switches, this one is copied once. A later change of the stored value from
  // elsewhere does not move it.
  showMenuBar_ = Rules::menuBarEnabled(environment_.defaults->boolean(Rules::menuBarEnabledKey));
  trayAvailable_ = environment_.trayAvailable();
  launchAtLogin_ = environment_.loginStatus() == LaunchAtLoginStatus::enabled;
  // Fills the identity once before the first reader asks for it.
  refreshPreview();
  // The handler does not look at which key changed: it has every property behind changed() read
  // again and then recomputes the preview. Without a notification center only this model's own
  // setters and calls announce changes.
  if (environment_.notifications != nullptr) {
    defaultsObserver_ = observeOnObject(*environment_.notifications,
                                        std::string(UserDefaults::didChangeNotification), *this,
                                        [this](const Notification&) {
                                          Q_EMIT changed();
                                          refreshPreview();
                                        });
  }
}

void SettingsPageModel::setShowMenuBar(bool show) {
  // Writing the current value back neither installs the item a second time nor stores anything.
  if (show == showMenuBar_) {
    return;
  }
  // Updated before the store, so a changed() raised by the defaults' own notification already
  // finds the new state.
  showMenuBar_ = show;
  trayAvailable_ = environment_.trayAvailable();
  environment_.setMenuBarInstalled(show);
  (void)environment_.defaults->set(Rules::menuBarEnabledKey, PropertyValue(show));
  Q_EMIT changed();
}

bool SettingsPageModel::menuBarShowCPU() const {
  // An unset chip counts as off, while the menu bar switch itself counts as on when unset.
  return environment_.defaults->boolean(Rules::menuBarShowCPUKey).valueOr(false);
}

bool SettingsPageModel::menuBarShowRAM() const {
  return environment_.defaults->boolean(Rules::menuBarShowRAMKey).valueOr(false);
}

void SettingsPageModel::setMenuBarShowCPU(bool show) {
  setFlag(Rules::menuBarShowCPUKey, show);
}

void SettingsPageModel::setMenuBarShowRAM(bool show) {
  setFlag(Rules::menuBarShowRAMKey, show);
}

void SettingsPageModel::setFlag(std::string_view key, bool value) {
  // An unset key reads as false here, so switching off a chip that was never stored writes
  // nothing.
  if (environment_.defaults->boolean(key).valueOr(false) == value) {
    return;
  }
  (void)environment_.defaults->set(key, PropertyValue(value));
  // Comes after the store because the application's refresh reads the flags back from the
  // defaults.
  environment_.refreshMenuBar();
  Q_EMIT changed();
  refreshPreview();
}

void SettingsPageModel::refreshPreview() {
  const bool cpu = menuBarShowCPU();
  const bool ram = menuBarShowRAM();
  const auto reading = Rules::previewReading(environment_.snapshot(), environment_.now(), cpu, ram);
  const auto identity = QString::fromStdString(Rules::previewIdentity(cpu, ram, reading));
  // Equal identities mean an equal picture: CPU going from 0.231 to 0.239 stays at 23 and emits
  // nothing, so the preview image is not made again.
  if (identity != previewIdentity_) {
    previewIdentity_ = identity;
    Q_EMIT previewChanged();
  }
}

void SettingsPageModel::openMenuBarPanel() {
  // The environment offers only a toggle, which would close a panel that is already open.
  if (!environment_.menuBarPanelShown()) {
    environment_.toggleMenuBarPanel();
  }
}

void SettingsPageModel::requestLaunchAtLogin(bool enabled) {
  const auto result = environment_.setLaunchAtLogin(enabled);
  // The status is asked for again instead of copying `enabled`, so a request that failed leaves
  // the switch at the login item's real state.
  launchAtLogin_ = environment_.loginStatus() == LaunchAtLoginStatus::enabled;
  if (result.ok) {
    launchAtLoginHint_.clear();
  } else {
    launchAtLoginHint_ = result.error ? QString::fromStdString(*result.error)
                                      : localizedText(textKey("settings.launch_failed"));
  }
  // Checked last so that the approval text replaces both the cleared hint of a successful request
  // and the message of a failed one.
  if (result.status == LaunchAtLoginStatus::requiresApproval) {
    launchAtLoginHint_ = approvalText();
  }
  Q_EMIT changed();
}

// Leaves an existing hint alone in every other status and emits nothing; appeared() emits
// changed() afterwards.
void SettingsPageModel::readLaunchStatus() {
  const auto status = environment_.loginStatus();
  launchAtLogin_ = status == LaunchAtLoginStatus::enabled;
  if (status == LaunchAtLoginStatus::requiresApproval) {
    launchAtLoginHint_ = approvalText();
  }
}

void SettingsPageModel::appeared() {
  // The assistant's form is filled before the login item is read.
  if (assistant_) {
    assistant_->appeared();
  }
  readLaunchStatus();
  Q_EMIT changed();
}

void SettingsPageModel::languageChanged() {
  if (assistant_) {
    assistant_->languageChanged();
  }
  // The hint is rebuilt from the present status. A failure message from an earlier request is
  // dropped, as its text would still be in the former language.
  launchAtLoginHint_ = environment_.loginStatus() == LaunchAtLoginStatus::requiresApproval
                           ? approvalText()
                           : QString();
  Q_EMIT changed();
}

// The picker never shows a language the interface is not in.
int SettingsPageModel::languageIndex() const {
  const auto stored = environment_.defaults->string(LanguageResolver::storedLanguageKey);
  // An environment without this callback falls back to Chinese. The system language is handed to
  // the resolver together with the stored choice, if there is one.
  const auto system =
      environment_.systemLanguage ? environment_.systemLanguage() : AppLanguage::chinese;
  return static_cast<int>(
      resolvedAppLanguage(stored ? std::optional<std::string>(*stored) : std::nullopt, system));
}

void SettingsPageModel::setLanguageIndex(int index) {
  // Every index other than the English one, -1 included, stores Chinese.
  const auto language =
      index == static_cast<int>(AppLanguage::english) ? AppLanguage::english : AppLanguage::chinese;
  (void)environment_.defaults->set(LanguageResolver::storedLanguageKey,
                                   PropertyValue(std::string(rawValue(language))));
  Q_EMIT changed();
}

int SettingsPageModel::appearanceIndex() const {
  const auto stored = environment_.defaults->string(storedAppearanceKey);
  // An unset choice is passed on as empty text, which leaves the default to
  // appearanceFromStored().
  return static_cast<int>(appearanceFromStored(stored.valueOr(std::string())));
}

void SettingsPageModel::setAppearanceIndex(int index) {
  const auto cases = allCases<AppAppearance>();
  // The bounds are tested before indexing, so -1 or an index past the last case stores the system
  // appearance.
  const auto appearance =
      index >= 0 && index < static_cast<int>(cases.size()) ? cases[index] : AppAppearance::system;
  (void)environment_.defaults->set(storedAppearanceKey,
                                   PropertyValue(std::string(rawValue(appearance))));
  Q_EMIT changed();
}

bool SettingsPageModel::publicIPLookupEnabled() const {
  return environment_.publicAddressAvailable &&
         environment_.defaults->boolean(NetworkUsageSampler::publicIPLookupDefaultsKey)
             .valueOr(false);
}

void SettingsPageModel::setPublicIPLookupEnabled(bool enabled) {
  // Compared with the getter, where an unset choice reads as off: switching off a lookup that was
  // never stored neither writes nor calls the monitor.
  if (!environment_.publicAddressAvailable || enabled == publicIPLookupEnabled()) {
    return;
  }
  (void)environment_.defaults->set(NetworkUsageSampler::publicIPLookupDefaultsKey,
                                   PropertyValue(enabled));
  environment_.applyPublicIPLookup(enabled);
  Q_EMIT changed();
}

QString SettingsPageModel::versionText() const {
  return QString::fromStdString(Rules::orDash(environment_.version));
}

QString SettingsPageModel::emailText() const {
  return QString::fromStdString(Rules::orDash(environment_.supportEmail));
}

QString SettingsPageModel::emailURL() const {
  // Gives an empty text instead of a bare "mailto:" that leads nowhere.
  if (environment_.supportEmail.empty()) {
    return {};
  }
  return QStringLiteral("mailto:") + QString::fromStdString(environment_.supportEmail);
}

QString SettingsPageModel::websiteText() const {
  std::string_view site = environment_.website;
  if (const auto scheme = site.find("://"); scheme != std::string_view::npos) {
    site.remove_prefix(scheme + 3);
  }
  return QString::fromStdString(Rules::orDash(site));
}

QString SettingsPageModel::websiteURL() const {
  return QString::fromStdString(environment_.website);
}

}  // namespace corvane
