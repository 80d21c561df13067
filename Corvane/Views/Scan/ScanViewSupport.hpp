// What the scan views compute in C++, for QML as the `CVScanSupport` singleton: the step list's
// rows, progress texts, and the activity card's layout and animation decisions. Journeys come in
// the QML form of ScanJourneyValue; statuses as their raw values ("running").
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <QtQml/qqmlregistration.h>

namespace corvane {

class ScanViewSupport : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(CVScanSupport)
  QML_SINGLETON

 public:
  using QObject::QObject;

  // The step list's rows, each {id, title, symbol, current, state ("waiting", "reading", "done",
  // "partial"), completed, partial, hasCount, countText, accessibilityLabel}.
  Q_INVOKABLE [[nodiscard]] QVariantList stepRows(const QVariant& journey,
                                                  const QStringList& plannedStages) const;
  Q_INVOKABLE [[nodiscard]] QString stageSymbol(const QString& stageID) const;

  // The display text of a progress token, and the stoppable status line of a module.
  Q_INVOKABLE [[nodiscard]] QString progressText(const QString& token) const;
  Q_INVOKABLE [[nodiscard]] QString progressWithStop(const QString& token) const;

  Q_INVOKABLE [[nodiscard]] bool usesCompactLayout(const QString& status, bool compact,
                                                   bool activeOverride) const;
  Q_INVOKABLE [[nodiscard]] bool animating(bool visible, bool sceneActive, bool reduceMotion,
                                           const QString& status, bool activeOverride,
                                           bool compactLayout, bool hovered) const;
  Q_INVOKABLE [[nodiscard]] double speedFactor(const QString& status, bool activeOverride,
                                               bool hovered) const;
  // Milliseconds between artwork frames.
  Q_INVOKABLE [[nodiscard]] double frameIntervalMs(const QString& status,
                                                   bool activeOverride) const;
  Q_INVOKABLE [[nodiscard]] double fullArtworkWidth(double width, double height) const;
};

}  // namespace corvane
