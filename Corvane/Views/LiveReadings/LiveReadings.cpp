/*
 * Turns a monitor snapshot and an instant into the four cells of the strip. Each cell starts as an
 * optional text, empty when the reading is stale or has no data, and reading() turns an empty one
 * into the placeholder and clears the fresh flag. The functions keep no state, so the same
 * snapshot gives other cells once its readings age.
 */
#include "Views/LiveReadings/LiveReadings.hpp"

#include <algorithm>
#include <optional>
#include <string_view>

#include "Foundation/Format/Format.hpp"
#include "Foundation/Localization/FormatText.hpp"
#include "Foundation/Localization/L10n.hpp"

namespace corvane::LiveReadings {
namespace {

constexpr double gibibyte = 1024.0 * 1024.0 * 1024.0;

std::string placeholder() {
  return L10n::string("workbench.metric_unavailable");
}

const DiskVolume* systemVolume(const MonitorSnapshot& snapshot) {
  const auto found =
      std::find_if(snapshot.disks.begin(), snapshot.disks.end(), [](const DiskVolume& volume) {
        // Either test is enough and the first match in the list wins, even if a later volume meets
        // both.
        return volume.kind == DiskVolumeKind::system || volume.path == "/";
      });
  return found != snapshot.disks.end() ? &*found : nullptr;
}

LiveReading reading(std::string title, std::string_view symbol, std::optional<std::string> value) {
  LiveReading made;
  made.title = QString::fromStdString(title);
  made.symbol = QString::fromUtf8(symbol.data(), static_cast<qsizetype>(symbol.size()));
  made.fresh = value.has_value();
  made.value = QString::fromStdString(value ? *value : placeholder());
  // Built from the final value, so a stale cell is read out with the placeholder.
  made.accessibleLabel = made.title + QStringLiteral(", ") + made.value;
  return made;
}

}  // namespace

std::string memoryValue(const MonitorSnapshot& snapshot) {
  if (!snapshot.ram) {
    return placeholder();
  }
  // With 8589934592 bytes used of 17179869184, the divisions give 8 and 16, written as "8.0 / 16
  // GB".
  return FormatText::fill("%.1f / %.0f GB",
                          {snapshot.ram->used / gibibyte, snapshot.ram->total / gibibyte});
}

std::string diskValue(const MonitorSnapshot& snapshot) {
  const DiskVolume* volume = systemVolume(snapshot);
  return volume != nullptr ? Format::bytes(volume->free) : placeholder();
}

std::array<LiveReading, 4> content(const MonitorSnapshot& snapshot, Clock::WallTime at) {
  using Value = std::optional<std::string>;
  // The usage is a fraction: 0.25 is written as "25%".
  const Value cpu = snapshot.cpuIsFresh(at)
                        ? Value(FormatText::fill("%.0f%%", {snapshot.cpu->totalUsage * 100}))
                        : std::nullopt;
  const Value memory =
      snapshot.ramIsFresh(at) && snapshot.ram ? Value(memoryValue(snapshot)) : std::nullopt;
  // Both tests are needed: without a system volume diskValue returns the placeholder as ordinary
  // text, and the cell would be marked fresh.
  const Value disk = snapshot.systemDiskIsFresh(at) && systemVolume(snapshot) != nullptr
                         ? Value(diskValue(snapshot))
                         : std::nullopt;
  // Only the first network entry is shown, and the list must not be empty for front() to be valid.
  const Value network = snapshot.networkIsFresh(at) && !snapshot.network.empty()
                            ? Value(Format::rate(snapshot.network.front().bytesInPerSec))
                            : std::nullopt;
  // The model's cpu, memory, disk and network getters read this array by index, so the order must
  // stay.
  return {reading("CPU", "cpu", cpu),
          reading(L10n::string("diag.kpi.memory"), "memorychip", memory),
          reading(L10n::string("workbench.disk_free"), "internaldrive", disk),
          reading(L10n::string("diag.kpi.network"), "wifi", network)};
}

}  // namespace corvane::LiveReadings
