// A scan journey as QML holds it (`property scanJourney journey`): the views read its status,
// active stage and start; the step list, the artwork and the animation clock read the whole
// journey in C++. Pages make it from their engine's `ScanJourney`; a QML-made journey (a gallery,
// a test) comes from `CVScanSupport.journey`.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <QtQml/qqmlregistration.h>

#include <CleanupKit/Model/ScanJourney.hpp>

#include "Services/Artwork/ScanJourneyValue.hpp"

namespace corvane {

namespace CVScanStatus {
Q_NAMESPACE
QML_ELEMENT

enum class Status { Idle, Running, Stopped, Complete, Partial };
Q_ENUM_NS(Status)

[[nodiscard]] Status of(ScanJourney::Status status);
[[nodiscard]] ScanJourney::Status engineStatus(Status status);

}  // namespace CVScanStatus

struct CVScanJourney {
  Q_GADGET
  QML_VALUE_TYPE(scanJourney)
  Q_PROPERTY(corvane::CVScanStatus::Status status READ status)
  // Empty while no stage is active.
  Q_PROPERTY(QString activeID READ activeID)
  // Milliseconds since 1970 of the current run's start; 0 before the first run.
  Q_PROPERTY(double startedAt READ startedAt)
  Q_PROPERTY(int stageCount READ stageCount)

 public:
  ScanJourneyValue value;

  [[nodiscard]] static CVScanJourney from(const ScanJourney& journey);
  // The journey a QML value holds; an idle one when it holds none.
  [[nodiscard]] static CVScanJourney of(const QVariant& value);

  [[nodiscard]] CVScanStatus::Status status() const;
  [[nodiscard]] QString activeID() const;
  [[nodiscard]] double startedAt() const;
  [[nodiscard]] int stageCount() const;

  friend bool operator==(const CVScanJourney&, const CVScanJourney&) = default;
};

}  // namespace corvane
