// The fields of a scan journey that the scan views show, apart from the engine's run logic. A
// journey made in QML lists its stages as plain objects {id, completed, partial, count, bytes};
// reading them never fails: missing fields take a fresh stage's values.
#pragma once

#include <QString>
#include <QVariantList>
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
  // `startedAt` in milliseconds since 1970; 0 or less for none, an empty id for no active stage.
  [[nodiscard]] static ScanJourneyValue fromParts(ScanJourney::Status status,
                                                  const QVariantList& stages,
                                                  const QString& activeID, double startedAt);

  [[nodiscard]] std::set<std::string> completedIDs() const;

  friend bool operator==(const ScanJourneyValue&, const ScanJourneyValue&) = default;
};

}  // namespace corvane
