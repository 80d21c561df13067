// What the scan views compute in C++, for QML as the `CVScanSupport` singleton: the step list's
// rows, progress texts, and the activity card's layout and animation decisions.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <QtQml/qqmlregistration.h>

#include "Services/Artwork/CVScanArtworkKind.hpp"
#include "Views/Scan/CVScanJourney.hpp"

namespace corvane {

class ScanViewSupport : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(CVScanSupport)
  QML_SINGLETON

 public:
  using QObject::QObject;

  // The step list's rows, each a `scanStepRow`. The journey comes as a variant: Qt 6.4's
  // interpreter copies a value type held in a `var` property into a typed argument from the
  // wrong address.
  Q_INVOKABLE [[nodiscard]] QVariantList stepRows(const QVariant& journey,
                                                  const QStringList& plannedStages) const;
  Q_INVOKABLE [[nodiscard]] QString stageSymbol(const QString& stageID) const;

  // A journey made in QML, its stages as {id, completed, partial, count, bytes}; `startedAt` in
  // milliseconds since 1970 (0 for none), an empty `activeID` for no active stage.
  Q_INVOKABLE [[nodiscard]] corvane::CVScanJourney journey(corvane::CVScanStatus::Status status,
                                                           const QVariantList& stages,
                                                           const QString& activeID,
                                                           double startedAt) const;

  // The display text of a progress token, and the stoppable status line of a module.
  Q_INVOKABLE [[nodiscard]] QString progressText(const QString& token) const;
  Q_INVOKABLE [[nodiscard]] QString progressWithStop(const QString& token) const;

  Q_INVOKABLE [[nodiscard]] bool usesCompactLayout(corvane::CVScanStatus::Status status,
                                                   bool compact, bool activeOverride) const;
  Q_INVOKABLE [[nodiscard]] bool animating(bool visible, bool sceneActive, bool reduceMotion,
                                           corvane::CVScanStatus::Status status,
                                           bool activeOverride, bool compactLayout,
                                           bool hovered) const;
  Q_INVOKABLE [[nodiscard]] double speedFactor(corvane::CVScanStatus::Status status,
                                               bool activeOverride, bool hovered) const;
  // Milliseconds between artwork frames.
  Q_INVOKABLE [[nodiscard]] double frameIntervalMs(corvane::CVScanStatus::Status status,
                                                   bool activeOverride,
                                                   bool renderedInSoftware) const;
  Q_INVOKABLE [[nodiscard]] bool holdsStill(corvane::CVScanStatus::Status status,
                                            bool activeOverride, bool userActive) const;
  // The clock time from `clockTime` on at which the artwork of `kind` comes to rest.
  Q_INVOKABLE [[nodiscard]] double restingTime(corvane::CVScanKind::Kind kind, double clockTime,
                                               double speedFactor) const;
  Q_INVOKABLE [[nodiscard]] double fullArtworkWidth(double width, double height) const;
};

}  // namespace corvane
