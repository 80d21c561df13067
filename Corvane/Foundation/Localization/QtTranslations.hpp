// Qt's own texts (standard dialogs, the context menus of text fields) in the interface language:
// Qt's Simplified Chinese catalogue is installed on the application while the interface is
// Chinese, and removed again when it turns English.
#pragma once

#include <QObject>
#include <QString>
#include <QTranslator>
#include <memory>
#include <optional>

#include <PlatformKit/NotificationCenter.hpp>

#include "Foundation/Localization/AppLanguage.hpp"

namespace corvane {

class QtTranslations : public QObject {
 public:
  // Qt's installed catalogues.
  [[nodiscard]] static QString systemDirectory();

  // Applies the language in force at once and again whenever the preferences or the locale
  // change. Lives on the application's thread; `language` and `notifications` must outlive it.
  QtTranslations(LanguageResolver& language, NotificationCenter& notifications,
                 QString directory = systemDirectory(), QObject* parent = nullptr);
  ~QtTranslations() override;
  Q_DISABLE_COPY_MOVE(QtTranslations)

  // Installs the catalogue `language` needs, replacing the one installed before; English needs
  // none. False when the catalogue cannot be loaded: Qt's texts then stay English.
  bool apply(AppLanguage language);

 private:
  void follow();

  LanguageResolver& language_;
  QString directory_;
  std::optional<AppLanguage> applied_;
  std::unique_ptr<QTranslator> installed_;
  Connection defaultsObserver_;
  Connection localeObserver_;
};

}  // namespace corvane
