// The settings page's state for its general, scan permission and about groups: the menu bar
// switch and chips with the icon preview's identity, launch at login with its hint, the language
// and appearance pickers, the public-address switch and the about texts; it holds the assistant
// section's model. Made per visit of the
// page, so the switches' copies start afresh each time. Stored choices are read from the defaults
// whenever they change, wherever the change came from.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include <QtQml/qqmlregistration.h>

#include <PlatformKit/Signal.hpp>

#include "Views/Settings/AssistantSettingsModel.hpp"
#include "Views/Settings/SettingsPageEnvironment.hpp"
#include "Views/Software/UninstallHelperSettingsModel.hpp"

namespace corvane {

class SettingsPageModel : public QObject {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(bool showMenuBar READ showMenuBar WRITE setShowMenuBar NOTIFY changed)
  Q_PROPERTY(bool menuBarShowCPU READ menuBarShowCPU WRITE setMenuBarShowCPU NOTIFY changed)
  Q_PROPERTY(bool menuBarShowRAM READ menuBarShowRAM WRITE setMenuBarShowRAM NOTIFY changed)
  // Whether the desktop shows tray icons; read when the page is made and at each turn of the
  // switch.
  Q_PROPERTY(bool trayAvailable READ trayAvailable NOTIFY changed)
  // Changes only when a chip switch or a whole percentage changes.
  Q_PROPERTY(QString previewIdentity READ previewIdentity NOTIFY previewChanged)
  Q_PROPERTY(bool launchAtLogin READ launchAtLogin NOTIFY changed)
  Q_PROPERTY(QString launchAtLoginHint READ launchAtLoginHint NOTIFY changed)
  // AppLanguage as an integer (0 Chinese, 1 English), in the picker's order.
  Q_PROPERTY(int languageIndex READ languageIndex WRITE setLanguageIndex NOTIFY changed)
  // AppAppearance as an integer (system, light, dark).
  Q_PROPERTY(int appearanceIndex READ appearanceIndex WRITE setAppearanceIndex NOTIFY changed)
  Q_PROPERTY(bool publicIPLookupAvailable READ publicIPLookupAvailable CONSTANT)
  Q_PROPERTY(bool publicIPLookupEnabled READ publicIPLookupEnabled WRITE setPublicIPLookupEnabled
                 NOTIFY changed)
  Q_PROPERTY(QString versionText READ versionText CONSTANT)
  // The support address, or "—" with an empty `emailURL` when the build has none.
  Q_PROPERTY(QString emailText READ emailText CONSTANT)
  Q_PROPERTY(QString emailURL READ emailURL CONSTANT)
  // The web site without its scheme, or "—" with an empty `websiteURL`.
  Q_PROPERTY(QString websiteText READ websiteText CONSTANT)
  Q_PROPERTY(QString websiteURL READ websiteURL CONSTANT)
  // The privileged helper panel, made with the page in its own first state.
  Q_PROPERTY(corvane::UninstallHelperSettingsModel* helperPanel READ helperPanel CONSTANT)
  // The assistant section; null when the environment has no local model manager.
  Q_PROPERTY(corvane::AssistantSettingsModel* assistant READ assistant CONSTANT)

 public:
  // On the application's services.
  explicit SettingsPageModel(QObject* parent = nullptr);
  explicit SettingsPageModel(SettingsPageEnvironment environment, QObject* parent = nullptr);
  Q_DISABLE_COPY_MOVE(SettingsPageModel)
  ~SettingsPageModel() override = default;

  [[nodiscard]] bool showMenuBar() const { return showMenuBar_; }
  [[nodiscard]] bool trayAvailable() const { return trayAvailable_; }
  // Installs or removes the menu bar item, then stores the choice.
  void setShowMenuBar(bool show);
  [[nodiscard]] bool menuBarShowCPU() const;
  [[nodiscard]] bool menuBarShowRAM() const;
  void setMenuBarShowCPU(bool show);
  void setMenuBarShowRAM(bool show);
  [[nodiscard]] QString previewIdentity() const { return previewIdentity_; }

  [[nodiscard]] bool launchAtLogin() const { return launchAtLogin_; }
  [[nodiscard]] QString launchAtLoginHint() const { return launchAtLoginHint_; }
  // The user's change of the switch: one request, then the switch shows the actual status
  // (without a second request) and the hint the outcome.
  Q_INVOKABLE void requestLaunchAtLogin(bool enabled);

  [[nodiscard]] int languageIndex() const;
  void setLanguageIndex(int index);
  [[nodiscard]] int appearanceIndex() const;
  void setAppearanceIndex(int index);

  [[nodiscard]] bool publicIPLookupAvailable() const { return environment_.publicAddressAvailable; }
  // Off whenever the build cannot look the address up.
  [[nodiscard]] bool publicIPLookupEnabled() const;
  // Stores and applies the choice; nothing while the lookup is unavailable.
  void setPublicIPLookupEnabled(bool enabled);

  [[nodiscard]] QString versionText() const;
  [[nodiscard]] QString emailText() const;
  [[nodiscard]] QString emailURL() const;
  [[nodiscard]] QString websiteText() const;
  [[nodiscard]] QString websiteURL() const;
  [[nodiscard]] UninstallHelperSettingsModel* helperPanel() { return helperPanel_.get(); }
  [[nodiscard]] AssistantSettingsModel* assistant() { return assistant_.get(); }

  // Each time the page shows: the switch follows the login item; a pending approval shows its text.
  Q_INVOKABLE void appeared();
  // After a change of the interface language.
  Q_INVOKABLE void languageChanged();
  // Reads the monitor again for the preview.
  Q_INVOKABLE void refreshPreview();
  // Opens the menu bar panel unless it is shown already; never closes it.
  Q_INVOKABLE void openMenuBarPanel();

 Q_SIGNALS:
  void changed();
  void previewChanged();

 private:
  void setFlag(std::string_view key, bool value);
  void readLaunchStatus();

  SettingsPageEnvironment environment_;
  bool showMenuBar_ = true;
  bool trayAvailable_ = true;
  bool launchAtLogin_ = false;
  QString launchAtLoginHint_;
  QString previewIdentity_;
  Connection defaultsObserver_;
  std::unique_ptr<UninstallHelperSettingsModel> helperPanel_;
  std::unique_ptr<AssistantSettingsModel> assistant_;
};

}  // namespace corvane
