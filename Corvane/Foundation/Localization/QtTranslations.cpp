/*
 * Keeps at most one Qt translator installed on the application, chosen by the interface language.
 * Either notification leads to `follow`, which asks the resolver for the current language and
 * calls `apply` only when it differs from the one in `applied_`. A direct call to `apply` updates
 * the same record, so later notifications compare against it.
 */
#include "Foundation/Localization/QtTranslations.hpp"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <utility>

#include "Foundation/Bridge/ObjectThread.hpp"

namespace corvane {

QString QtTranslations::systemDirectory() {
  return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

QtTranslations::QtTranslations(LanguageResolver& language, NotificationCenter& notifications,
                               QString directory, QObject* parent)
    : QObject(parent), language_(language), directory_(std::move(directory)) {
  // Resolving first lets the resolver observe changes before this object does, so its cache is
  // already dropped when `follow` runs.
  follow();
  const auto onChange = [this](const Notification&) { follow(); };
  defaultsObserver_ = observeOnObject(
      notifications, std::string(UserDefaults::didChangeNotification), *this, onChange);
  localeObserver_ = observeOnObject(
      notifications, std::string(LanguageResolver::localeDidChangeNotification), *this, onChange);
}

// Withdraws the catalogue while the translator still exists; `installed_` frees it afterwards.
QtTranslations::~QtTranslations() {
  if (installed_) {
    QCoreApplication::removeTranslator(installed_.get());
  }
}

bool QtTranslations::apply(AppLanguage language) {
  // Recorded before loading is tried, so after a failed load `follow` does not try again until the
  // language changes.
  applied_ = language;
  if (installed_) {
    QCoreApplication::removeTranslator(installed_.get());
    installed_.reset();
  }
  if (language == AppLanguage::english) {
    return true;
  }
  // "qt" names the catalogue that pulls in those of every Qt module.
  auto translator = std::make_unique<QTranslator>();
  const QLocale chinese(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
  if (!translator->load(chinese, QStringLiteral("qt"), QStringLiteral("_"), directory_)) {
    qInfo("Qt's Simplified Chinese texts are not installed in \"%s\"; Qt's own texts stay English",
          qUtf8Printable(directory_));
    return false;
  }
  // Qt keeps only the pointer, so `installed_` must own the translator for as long as it is
  // installed.
  QCoreApplication::installTranslator(translator.get());
  installed_ = std::move(translator);
  return true;
}

void QtTranslations::follow() {
  const AppLanguage language = language_.current();
  // An empty `applied_` differs from every language, so the constructor's first call always
  // applies one.
  if (applied_ != language) {
    apply(language);
  }
}

}  // namespace corvane
