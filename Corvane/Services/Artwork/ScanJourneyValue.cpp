/*
 * Makes a plain value of a scan journey from either of two sources: an engine journey, whose
 * accessors are copied straight across, or the loose variants that QML passes. On the QML path
 * each list entry becomes a map and each map a stage, with order and duplicates kept. The set of
 * completed ids is worked out from the stages on each call, so it follows later changes to them.
 */
#include "Services/Artwork/ScanJourneyValue.hpp"

#include <QJSValue>
#include <QVariantMap>
#include <chrono>
#include <cmath>

namespace corvane {
namespace {

ScanJourney::Stage stage(const QVariantMap& map) {
  ScanJourney::Stage result;
  result.id = map.value(QStringLiteral("id")).toString().toStdString();
  result.completed = map.value(QStringLiteral("completed")).toBool();
  result.partial = map.value(QStringLiteral("partial")).toBool();
  const QVariant count = map.value(QStringLiteral("count"));
  // An undefined or null count leaves the fresh stage's value, where converting it would write 0.
  if (count.isValid() && !count.isNull()) {
    result.count = count.toLongLong();
  }
  const QVariant bytes = map.value(QStringLiteral("bytes"));
  if (bytes.isValid() && !bytes.isNull()) {
    result.bytes = bytes.toULongLong();
  }
  return result;
}

}  // namespace

ScanJourneyValue ScanJourneyValue::from(const ScanJourney& journey) {
  return ScanJourneyValue{journey.stages(), journey.activeID(), journey.status(),
                          journey.startedAt()};
}

ScanJourneyValue ScanJourneyValue::fromParts(ScanJourney::Status status, const QVariantList& stages,
                                             const QString& activeID, double startedAt) {
  ScanJourneyValue result;
  for (const QVariant& entry : stages) {
    // QML hands a script object over as a QJSValue.
    result.stages.push_back(stage(entry.metaType() == QMetaType::fromType<QJSValue>()
                                      ? entry.value<QJSValue>().toVariant().toMap()
                                      : entry.toMap()));
  }
  if (!activeID.isEmpty()) {
    result.activeID = activeID.toStdString();
  }
  result.status = status;
  // NaN and infinity are kept out because converting them to an integer is undefined; fractions of
  // a millisecond are dropped.
  if (std::isfinite(startedAt) && startedAt > 0) {
    result.startedAt =
        Clock::WallTime(std::chrono::milliseconds(static_cast<std::int64_t>(startedAt)));
  }
  return result;
}

std::set<std::string> ScanJourneyValue::completedIDs() const {
  std::set<std::string> ids;
  for (const ScanJourney::Stage& entry : stages) {
    if (entry.completed) {
      ids.insert(entry.id);
    }
  }
  return ids;
}

}  // namespace corvane
