// The interface language and text lookup as QML sees them. QML reaches it through the `L10n`
// singleton (L10n.qml), whose lookups read `language` so every binding that shows a text is
// evaluated again when the language changes.
#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>

#include <QtQml/qqmlregistration.h>

#include <PlatformKit/NotificationCenter.hpp>

#include "Foundation/Localization/L10n.hpp"

class QQmlEngine;
class QJSEngine;

namespace corvane {

class L10nService : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  // "en" or "zh-Hans".
  Q_PROPERTY(QString language READ language NOTIFY languageChanged)

 public:
  // Lives on the thread that creates it; `localizer` and `notifications` must outlive it.
  L10nService(Localizer& localizer, NotificationCenter& notifications, QObject* parent = nullptr);
  Q_DISABLE_COPY_MOVE(L10nService)

  // The QML singleton, on the application's localizer and notification centre.
  static L10nService* create(QQmlEngine* engine, QJSEngine* scriptEngine);

  [[nodiscard]] QString language() const { return language_; }

  Q_INVOKABLE [[nodiscard]] QString string(const QString& key) const;
  // The text of `key` filled with `arguments`; whole numbers fill integer placeholders.
  Q_INVOKABLE [[nodiscard]] QString format(const QString& key, const QVariantList& arguments) const;

 Q_SIGNALS:
  void languageChanged();

 private:
  void refresh();

  Localizer& localizer_;
  QString language_;
  Connection defaultsObserver_;
  Connection localeObserver_;
};

}  // namespace corvane
