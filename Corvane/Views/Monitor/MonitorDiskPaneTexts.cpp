/*
 * Volume cards are built from the figures as they stand, while the activity card is filled only
 * after its freshness test. Both reduce the readings to finished texts and tints, so the view has
 * nothing left to compute.
 */
#include "Views/Monitor/MonitorDiskPaneTexts.hpp"

#include <cmath>

#include "Foundation/Format/Format.hpp"
#include "Foundation/Localization/EngineValueL10n.hpp"
#include "Foundation/Localization/L10n.hpp"
#include "Views/Monitor/History/MonitorHistoryPaneState.hpp"
#include "Views/Monitor/MonitorReadings.hpp"

namespace corvane::MonitorDiskPaneTexts {
namespace {

// Above this used fraction a real disk's bar turns to the warning colour.
constexpr double fullFraction = 0.85;

std::string perSecond(double bytes) {
  return MonitorHistoryRules::historyBytes(bytes) + "/s";
}

}  // namespace

// A removable boot volume would still be marked as boot, since only the mount path "/" decides
// that.
std::string typeLine(const DiskVolume& volume) {
  std::string line = localizedTitle(volume.kind);
  if (!volume.protocolName.empty()) {
    line += " · " + localizedProtocolName(volume.protocolName);
  }
  if (volume.path == "/") {
    line += " · " + L10n::string("monitor.disk.boot");
  }
  return line;
}

VolumeCard volumeCard(const DiskVolume& volume) {
  const double used = volume.used();
  // A figure that is not a number must not read as a full disk.
  const double usage = volume.usage();
  // Infinity is caught too. The percentage, the bar and its tint all use this value, so they
  // cannot disagree.
  const double fraction = std::isfinite(usage) ? usage : 0;
  VolumeCard card;
  card.id = volume.id();
  card.name = volume.name;
  card.path = volume.path;
  card.isVirtual = isVirtual(volume.kind);
  card.symbol = card.isVirtual ? "opticaldisc" : "internaldrive";
  card.iconTint = card.isVirtual ? MonitorTint::Tertiary : MonitorTint::Accent;
  card.kind = localizedTitle(volume.kind);
  card.removable = volume.removable;
  card.percent = MonitorReadings::percent(fraction * 100);
  card.fraction = fraction;
  // Virtual is tested first, so a full disk image keeps its quiet tint. The limit is exclusive:
  // 0.85 stays normal, 0.86 warns.
  card.barTint = card.isVirtual            ? MonitorTint::Tertiary
                 : fraction > fullFraction ? MonitorTint::Warning
                                           : MonitorTint::Chart1;
  card.rows = {{L10n::string("monitor.disk.type"), typeLine(volume)},
               {L10n::string("monitor.disk.path"), volume.path},
               {L10n::string("monitor.disk.used_total"),
                Format::bytes(used) + " / " + Format::bytes(volume.total)},
               {L10n::string("monitor.disk.free"), Format::bytes(volume.free)}};
  // The device row comes last and only when there is a name, so the first four rows keep their
  // positions.
  if (!volume.bsdName.empty()) {
    card.rows.push_back({L10n::string("monitor.disk.device"), volume.bsdName});
  }
  return card;
}

ActivityCard activityCard(const std::optional<DiskActivity>& activity, Clock::WallTime now) {
  ActivityCard card;
  // The presence test must come first, as `isFresh` reads the activity itself.
  card.fresh = activity && activity->isFresh(now);
  if (!card.fresh) {
    return card;
  }
  // An absent total affects only the two machine-wide rates; the processes below still show their
  // own.
  const std::optional<IORate> total = activity->total();
  const std::string missing(Format::missingValue);
  card.read = total ? perSecond(total->read) : missing;
  card.write = total ? perSecond(total->write) : missing;
  for (const ProcessDiskActivity& process : activity->processes) {
    card.processes.push_back(
        {.id = process.identity.id(),
         .name = process.identity.ownerName,
         .pid = L10n::format("history.pid", {process.identity.pid}),
         .rate = "↓ " + perSecond(process.rate.read) + "   ↑ " + perSecond(process.rate.write)});
  }
  // The arguments are ordered: processes that could be read, then those that could not.
  card.coverage = L10n::format("history.io_coverage",
                               {activity->readableProcesses, activity->unavailableProcesses});
  return card;
}

}  // namespace corvane::MonitorDiskPaneTexts
