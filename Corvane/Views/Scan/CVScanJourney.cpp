/*
 * Carries an engine scan journey over to the type QML reads. `from` wraps a journey for a page,
 * `of` takes one back out of a variant, and the getters turn its optional fields into plain
 * values, with an empty string or 0 standing for nothing.
 */
#include "Views/Scan/CVScanJourney.hpp"

#include <chrono>

namespace corvane {

CVScanStatus::Status CVScanStatus::of(ScanJourney::Status status) {
  // With no default case, a compiler can warn when a status is added; idle and an out-of-range
  // value both leave the switch and come back as `Idle`.
  switch (status) {
    case ScanJourney::Status::running:
      return Status::Running;
    case ScanJourney::Status::stopped:
      return Status::Stopped;
    case ScanJourney::Status::complete:
      return Status::Complete;
    case ScanJourney::Status::partial:
      return Status::Partial;
    case ScanJourney::Status::idle:
      break;
  }
  return Status::Idle;
}

ScanJourney::Status CVScanStatus::engineStatus(Status status) {
  switch (status) {
    case Status::Running:
      return ScanJourney::Status::running;
    case Status::Stopped:
      return ScanJourney::Status::stopped;
    case Status::Complete:
      return ScanJourney::Status::complete;
    case Status::Partial:
      return ScanJourney::Status::partial;
    case Status::Idle:
      break;
  }
  return ScanJourney::Status::idle;
}

CVScanJourney CVScanJourney::from(const ScanJourney& journey) {
  return CVScanJourney{ScanJourneyValue::from(journey)};
}

CVScanJourney CVScanJourney::of(const QVariant& value) {
  // Only an exact type match counts, so an empty variant or one of another type gives a default
  // journey without trying a conversion.
  if (value.metaType() != QMetaType::fromType<CVScanJourney>()) {
    return {};
  }
  return value.value<CVScanJourney>();
}

CVScanStatus::Status CVScanJourney::status() const {
  return CVScanStatus::of(value.status);
}

QString CVScanJourney::activeID() const {
  return value.activeID ? QString::fromStdString(*value.activeID) : QString();
}

double CVScanJourney::startedAt() const {
  if (!value.startedAt) {
    return 0;
  }
  // The cast drops what is left of a millisecond: a start 1.2345 s after the epoch gives 1234.
  return static_cast<double>(
      std::chrono::duration_cast<std::chrono::milliseconds>(value.startedAt->time_since_epoch())
          .count());
}

int CVScanJourney::stageCount() const {
  return static_cast<int>(value.stages.size());
}

}  // namespace corvane
