// A scan journey as QML passes it around: a plain object {stages: [{id, completed, partial,
// count, bytes}], activeID, status: "running", startedAt: milliseconds since 1970 or a Date}.
// Pages turn their engine's `ScanJourney` into this form; the scan views read it back into the
// fields they show. Reading never fails: missing fields take a fresh journey's values and an
// unknown status counts as idle.
#pragma once

#include <QVariant>
#include <QVariantMap>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <CleanupKit/Model/ScanJourney.hpp>
#include <PlatformKit/Clock.hpp>

namespace corvane {

struct ScanJourneyValue {
  std::vector<ScanJourney::Stage> stages;
  std::optional<std::string> activeID;
  ScanJourney::Status status = ScanJourney::Status::idle;
  std::optional<Clock::WallTime> startedAt;

  [[nodiscard]] static ScanJourneyValue from(const ScanJourney& journey);
  [[nodiscard]] static ScanJourneyValue fromVariant(const QVariant& value);
  [[nodiscard]] static QVariantMap toVariant(const ScanJourney& journey);

  [[nodiscard]] std::set<std::string> completedIDs() const;

  friend bool operator==(const ScanJourneyValue&, const ScanJourneyValue&) = default;
};

}  // namespace corvane
