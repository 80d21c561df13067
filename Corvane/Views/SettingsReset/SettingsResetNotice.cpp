/*
 * Reads the defaults once, at construction: a load error makes the notice visible, and the two
 * paths are copied for display. dismiss() hides it for the rest of its life, and showFile() passes
 * the kept path, or else the settings path, to the reveal callback.
 */
#include "Views/SettingsReset/SettingsResetNotice.hpp"

#include "Foundation/Localization/QtText.hpp"
#include "Services/DesktopIntegration/FileManagerReveal.hpp"

namespace corvane {

SettingsResetNotice::SettingsResetNotice(QObject* parent)
    : SettingsResetNotice(
          UserDefaults::standard(),
          [](const std::string& path) {
            // Created at the first reveal and reused by later ones.
            static FileManagerReveal fileManager;
            fileManager.reveal(path);
          },
          parent) {}

SettingsResetNotice::SettingsResetNotice(const UserDefaults& defaults, Reveal reveal,
                                         QObject* parent)
    : QObject(parent),
      reveal_(std::move(reveal)),
      keptPath_(qtText(defaults.setAsidePath().value_or(""))),
      settingsPath_(qtText(defaults.filePath())),
      shown_(defaults.loadError().has_value()) {}

void SettingsResetNotice::dismiss() {
  if (shown_) {
    shown_ = false;
    Q_EMIT changed();
  }
}

void SettingsResetNotice::showFile() const {
  if (reveal_) {
    reveal_((movedAside() ? keptPath_ : settingsPath_).toStdString());
  }
}

}  // namespace corvane
