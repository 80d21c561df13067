/*
 * Converts scan journeys between the engine's object, a plain value and the variant map that QML
 * holds. toVariant writes the map and fromVariant reads it back through small helpers that turn
 * missing or null entries into empty optionals. Both directions must agree on the key names and on
 * milliseconds for the start time. The value is a copy, so later changes to the engine's journey
 * do not reach it.
 */
#include "Views/Scan/ScanJourneyValue.hpp"

#include <QDateTime>
#include <QJSValue>
#include <QVariantList>
#include <chrono>
#include <cmath>

#include <PlatformKit/RawRepresentable.hpp>

namespace corvane {
namespace {

// Accepts a date or anything that converts to a number, taken as milliseconds since 1970. An
// invalid date or unreadable number gives no time rather than 1970.
std::optional<Clock::WallTime> wallTime(const QVariant& value) {
  if (!value.isValid() || value.isNull()) {
    return std::nullopt;
  }
  qint64 milliseconds = 0;
  if (value.metaType().id() == QMetaType::QDateTime) {
    const QDateTime date = value.toDateTime();
    if (!date.isValid()) {
      return std::nullopt;
    }
    milliseconds = date.toMSecsSinceEpoch();
  } else {
    bool isNumber = false;
    const double number = value.toDouble(&isNumber);
    // NaN and infinity have no integer form, so they are turned away before the cast below.
    if (!isNumber || !std::isfinite(number)) {
      return std::nullopt;
    }
    // The cast drops any fraction: 1500.9 becomes 1500 milliseconds.
    milliseconds = static_cast<qint64>(number);
  }
  return Clock::WallTime(std::chrono::milliseconds(milliseconds));
}

// Only a missing or null value gives none; an empty string is kept as a present, empty text.
std::optional<std::string> text(const QVariant& value) {
  if (!value.isValid() || value.isNull()) {
    return std::nullopt;
  }
  return value.toString().toStdString();
}

// Reads one entry of the stage list. Missing flags become false and a missing id becomes empty, so
// the entry still yields a stage and keeps its position.
ScanJourney::Stage stage(const QVariantMap& map) {
  ScanJourney::Stage result;
  result.id = map.value(QStringLiteral("id")).toString().toStdString();
  result.completed = map.value(QStringLiteral("completed")).toBool();
  result.partial = map.value(QStringLiteral("partial")).toBool();
  const QVariant count = map.value(QStringLiteral("count"));
  // The check keeps "no count" apart from a count of 0, which the step list would show as text.
  // The same holds for bytes below.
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

ScanJourneyValue ScanJourneyValue::fromVariant(const QVariant& value) {
  // QML hands a script object over as a QJSValue.
  const QVariantMap map = value.metaType() == QMetaType::fromType<QJSValue>()
                              ? value.value<QJSValue>().toVariant().toMap()
                              : value.toMap();
  ScanJourneyValue result;
  for (const QVariant& entry : map.value(QStringLiteral("stages")).toList()) {
    result.stages.push_back(stage(entry.toMap()));
  }
  result.activeID = text(map.value(QStringLiteral("activeID")));
  // The text must match a raw status value, the same form toVariant writes.
  result.status =
      fromRaw<ScanJourney::Status>(map.value(QStringLiteral("status")).toString().toStdString())
          .value_or(ScanJourney::Status::idle);
  result.startedAt = wallTime(map.value(QStringLiteral("startedAt")));
  return result;
}

// Optional fields without a value are left out of the map instead of being stored as null;
// fromVariant reads such gaps back as empty.
QVariantMap ScanJourneyValue::toVariant(const ScanJourney& journey) {
  QVariantList stages;
  for (const ScanJourney::Stage& entry : journey.stages()) {
    QVariantMap map{
        {QStringLiteral("id"), QString::fromStdString(entry.id)},
        {QStringLiteral("completed"), entry.completed},
        {QStringLiteral("partial"), entry.partial},
    };
    if (entry.count) {
      map.insert(QStringLiteral("count"), QVariant::fromValue<qint64>(*entry.count));
    }
    if (entry.bytes) {
      map.insert(QStringLiteral("bytes"), QVariant::fromValue<quint64>(*entry.bytes));
    }
    stages.push_back(map);
  }
  // The status text is built from a pointer and a length, so it does not depend on a terminating
  // zero.
  QVariantMap result{
      {QStringLiteral("stages"), stages},
      {QStringLiteral("status"),
       QString::fromLatin1(rawValue(journey.status()).data(),
                           static_cast<qsizetype>(rawValue(journey.status()).size()))},
  };
  if (journey.activeID()) {
    result.insert(QStringLiteral("activeID"), QString::fromStdString(*journey.activeID()));
  }
  if (journey.startedAt()) {
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(
        journey.startedAt()->time_since_epoch());
    // Script numbers are doubles, which hold present-day millisecond counts exactly. Anything
    // finer than a millisecond has been cut off, so a time read back can be slightly earlier than
    // the engine's.
    result.insert(QStringLiteral("startedAt"), static_cast<double>(milliseconds.count()));
  }
  return result;
}

// A partial stage is included when it is also marked completed. Stages sharing an id give one
// entry.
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
