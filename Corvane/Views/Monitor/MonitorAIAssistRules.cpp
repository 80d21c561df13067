// The status line's pure parts: the rule line, the two change keys, the brief for the model, the
// polish prompts and the cleaning of a reply.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include <MonitorKit/Disks/DiskVolumeChoice.hpp>
#include <MonitorKit/Network/CountryFlag.hpp>
#include <PlatformKit/Text.hpp>

#include "Foundation/Format/Format.hpp"
#include "Foundation/Localization/EngineValueL10n.hpp"
#include "Foundation/Localization/L10n.hpp"
#include "Services/AI/ReplyLanguage.hpp"
#include "Services/Diagnostic/HealthThresholds.hpp"
#include "Views/Monitor/MonitorAIAssist.hpp"
#include "Views/Monitor/MonitorReadings.hpp"

namespace corvane {
namespace {

// The whole-number part; a non-finite reading counts as 0 and a huge one is held within range,
// so no conversion is ever undefined.
std::int64_t wholePart(double value) {
  if (!std::isfinite(value)) {
    return 0;
  }
  // 1e15 is exact as a double and well inside the 64-bit range, so the cast after the clamp cannot
  // overflow.
  constexpr double limit = 1e15;
  return static_cast<std::int64_t>(std::clamp(value, -limit, limit));
}

// Total usage is a fraction, so times 20 gives steps of 5%: 0.47 becomes 9.4 and then "9". A
// missing reading gives "0", the same as a load under 5%.
std::string cpuBucket(const MonitorSnapshot& snapshot) {
  return std::to_string(snapshot.cpu ? wholePart(snapshot.cpu->totalUsage * 20) : 0);
}

std::string ramBucket(const MonitorSnapshot& snapshot) {
  // The negated comparison also turns away a NaN total, which `total <= 0` would let through to
  // the division.
  if (!snapshot.ram || !(snapshot.ram->total > 0)) {
    return "0";
  }
  // Used memory is counted as everything not free: 16 GB with 6 GB free gives 10/16 · 20 = 12.5,
  // so "12".
  return std::to_string(
      wholePart((snapshot.ram->total - snapshot.ram->free) / snapshot.ram->total * 20));
}

// Whole decimal gigabytes, so small writes to the disk leave the key alone: 52.9e9 bytes free
// gives "52". No volume gives "0", as does less than 1 GB free.
std::string freeGigabytes(const std::optional<DiskVolume>& volume) {
  return std::to_string(volume ? wholePart(std::trunc(volume->free / 1e9)) : 0);
}

// The first process, its usage rounded to the nearest multiple of 5 (halves away from zero).
std::string topProcessKey(const MonitorSnapshot& snapshot) {
  if (snapshot.topCPU.empty()) {
    return "-";
  }
  const TopProcess& top = snapshot.topCPU.front();
  const double usage = std::isfinite(top.usage) ? top.usage : 0;
  // A usage of 12.4 gives round(2.48) · 5 = 10, and 12.5 gives round(2.5) · 5 = 15. The name is
  // part of the key, so another process at the same usage still changes it.
  return top.name + ":" + std::to_string(wholePart(std::round(usage / 5)) * 5);
}

// "normal", "warning", "critical", or "unknown" (also without a memory reading).
std::string_view pressureWord(const std::optional<RAMUsage>& ram) {
  return ram ? rawValue(ram->pressure.value) : rawValue(MemoryPressure::unknown);
}

std::string pressureLabel(const std::optional<RAMUsage>& ram) {
  return localizedTitle(ram ? ram->pressure.value : MemoryPressure::unknown);
}

// The search resumes at the cut, where the following text has moved up, so adjacent copies are
// both removed. `part` must not be empty: an empty match erases nothing and the loop would never
// advance.
void removeAll(std::string& text, std::string_view part) {
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at)) {
    text.erase(at, part.size());
  }
}

}  // namespace

// The first matching condition wins, so the order of the tests is the order of importance: disk
// space, CPU load, memory pressure, missing readings, then the ordinary lines. A stale CPU reading
// counts as load 0 and so cannot raise a busy line.
std::string MonitorAIAssist::ruleDashLine(const MonitorSnapshot& snapshot, Clock::WallTime now) {
  const bool cpuFresh = snapshot.cpuIsFresh(now);
  const bool ramFresh = snapshot.ramIsFresh(now);
  const bool diskFresh = snapshot.systemDiskIsFresh(now);
  const double load = cpuFresh ? snapshot.cpu->totalUsage : 0;
  const double memoryUsed =
      ramFresh && snapshot.ram->total > 0
          ? (snapshot.ram->total - snapshot.ram->free) / snapshot.ram->total * 100
          : 0;
  const std::string topName = snapshot.topCPU.empty() ? "" : snapshot.topCPU.front().name;
  const double topUsage = snapshot.topCPU.empty() ? 0 : snapshot.topCPU.front().usage;
  const std::string loadText = MonitorReadings::percent(load * 100);

  if (diskFresh && HealthThresholds::isSystemDiskTight(snapshot.disks)) {
    const std::optional<DiskVolume> system = MonitorReadings::systemVolume(snapshot.disks);
    return L10n::format("monitor.rule.disk_full",
                        {system ? Format::bytes(system->free) : std::string(Format::missingValue)});
  }
  // The units differ: load is a fraction, while a process's usage is in percent. With load 0.9 and
  // a top process at 15 the line names it; at 14 the line below gives the load alone.
  if (load >= 0.85 && topUsage >= 15 && !topName.empty()) {
    return L10n::format("monitor.rule.cpu_busy_top", {loadText, topName});
  }
  if (load >= 0.85) {
    return L10n::format("monitor.rule.cpu_busy", {loadText});
  }
  const bool pressure = ramFresh && HealthThresholds::isMemoryPressureElevated(snapshot.ram);
  if (pressure && !snapshot.topRAM.empty() && snapshot.topRAM.front().usage >= 10) {
    return L10n::format("monitor.rule.ram_pressure_top",
                        {pressureLabel(snapshot.ram), snapshot.topRAM.front().name});
  }
  if (pressure) {
    return L10n::format("monitor.rule.ram_pressure", {pressureLabel(snapshot.ram)});
  }
  // Comes after the warnings, so a fresh alarming reading is still reported when another one is
  // stale. It must stay ahead of the "ok" test, because a stale CPU reading has been set to load 0
  // and would pass as a quiet machine.
  if (!snapshot.hasFreshCoreMetrics(now)) {
    return L10n::string("diag.find.metrics_unknown");
  }
  if (!diskFresh) {
    return L10n::string("diag.find.storage_unknown");
  }
  if (load < 0.55) {
    return L10n::string("monitor.rule.ok");
  }
  const std::string memoryText = MonitorReadings::percent(memoryUsed);
  // Only loads from 0.55 up to 0.85 get here, so the CPU reading is fresh. At load 0.6 a top
  // process using 8 is named, and one using 7 is not.
  if (topUsage >= 8 && !topName.empty()) {
    return L10n::format("monitor.rule.load_top", {topName, loadText, memoryText});
  }
  return L10n::format("monitor.rule.load", {loadText, memoryText});
}

// Depends on the snapshot alone, so readings that merely grow old do not change it. A snapshot
// might give "9|12|52|clang:35|-", the last part being the id of the first address history entry,
// or "-" without one.
std::string MonitorAIAssist::tickKey(const MonitorSnapshot& snapshot) {
  std::optional<DiskVolume> volume = MonitorReadings::systemVolume(snapshot.disks);
  // Without a system volume the first physical one stands in, so its free space still moves the
  // key. dashFingerprint has no such fallback and records 0 there.
  if (!volume) {
    const std::vector<DiskVolume> physical = DiskVolumes::physical(snapshot.disks);
    if (!physical.empty()) {
      volume = physical.front();
    }
  }
  const std::string address = snapshot.networkOverview.ipHistory.empty()
                                  ? "-"
                                  : snapshot.networkOverview.ipHistory.front().id.uuidString();
  return cpuBucket(snapshot) + "|" + ramBucket(snapshot) + "|" + freeGigabytes(volume) + "|" +
         topProcessKey(snapshot) + "|" + address;
}

// Unlike tickKey it takes the time, so one unchanged snapshot gets a new fingerprint once its
// readings go stale. It also carries the pressure word and leaves out the address, as in
// "9|12|52|clang:35|normal|true".
std::string MonitorAIAssist::dashFingerprint(const MonitorSnapshot& snapshot, Clock::WallTime now) {
  const bool fresh = snapshot.hasFreshCoreMetrics(now) && snapshot.systemDiskIsFresh(now);
  return cpuBucket(snapshot) + "|" + ramBucket(snapshot) + "|" +
         freeGigabytes(MonitorReadings::systemVolume(snapshot.disks)) + "|" +
         topProcessKey(snapshot) + "|" + std::string(pressureWord(snapshot.ram)) + "|" +
         (fresh ? "true" : "false");
}

// Stale CPU, memory and disk readings are left out, so the model is not given old figures for
// them. The GPU, process and address lines are written whenever their data is present, with no
// check of age. With nothing to tell, the brief is empty.
std::string MonitorAIAssist::contextBrief(const MonitorSnapshot& snapshot, Clock::WallTime now) {
  std::vector<std::string> lines;
  if (snapshot.cpuIsFresh(now)) {
    lines.push_back("CPU=" + MonitorReadings::percent(snapshot.cpu->totalUsage * 100));
  }
  if (snapshot.ramIsFresh(now)) {
    const RAMUsage& ram = *snapshot.ram;
    // The percentage counts all memory that is not free, while the byte figure beside it is
    // `ram.used`, so the two need not agree.
    const double used = ram.total > 0 ? (ram.total - ram.free) / ram.total * 100 : 0;
    lines.push_back("RAM=" + MonitorReadings::percent(used) +
                    " used=" + Format::memoryBytes(static_cast<double>(wholePart(ram.used))));
    lines.push_back("Memory pressure=" + std::string(pressureWord(snapshot.ram)) +
                    "; RAM used% alone does not show memory pressure.");
  }
  if (snapshot.systemDiskIsFresh(now)) {
    if (const std::optional<DiskVolume> system = MonitorReadings::systemVolume(snapshot.disks)) {
      // Free space above the total is held to a usage of 0% instead of a negative figure.
      const double usage =
          system->total > 0 ? std::max(system->total - system->free, 0.0) / system->total * 100 : 0;
      lines.push_back("Disk free=" + Format::bytes(static_cast<double>(wholePart(system->free))) +
                      " usage=" + MonitorReadings::percent(usage));
    }
  }
  if (!snapshot.gpus.empty()) {
    const GPUInfo& gpu = snapshot.gpus.front();
    lines.push_back("GPU=" + gpu.model + " util=" +
                    (gpu.utilization ? MonitorReadings::percent(*gpu.utilization * 100) : "n/a"));
  }
  if (!snapshot.topCPU.empty()) {
    std::string rows;
    const std::size_t count = std::min<std::size_t>(snapshot.topCPU.size(), 5);
    for (std::size_t index = 0; index < count; ++index) {
      const TopProcess& row = snapshot.topCPU[index];
      rows += (index > 0 ? ", " : "") + row.name + " " + MonitorReadings::plain("%.0f", row.usage) +
              "%";
    }
    lines.push_back("TopCPU: " + rows);
  }
  const NetworkOverview& network = snapshot.networkOverview;
  if (network.details.publicIP) {
    const std::optional<std::string> place = CountryFlag::placeLabel(
        network.publicIPCity, network.publicIPCountry, network.publicIPCountryCode);
    lines.push_back("PublicIP=" + *network.details.publicIP + " place=" + place.value_or("-"));
  }
  std::string brief;
  for (const std::string& line : lines) {
    brief += (brief.empty() ? "" : "\n") + line;
  }
  return brief;
}

// Reduces a reply to its first line that still has text once the markers are gone: "已思考完毕\r\n\r\n
// All calm.\r\nMore" becomes "All calm."
std::string MonitorAIAssist::sanitizeOneLine(std::string_view reply) {
  std::string text(reply);
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) {
    text.replace(at, 2, "\n");
  }
  text = Text::trimmingWhitespaceAndNewlines(text);
  // The longer markers must come first. Removing the shortest one first would break up the others
  // and leave their tails in the text.
  for (std::string_view marker :
       {"（已思考完毕，见下方可展开的过程）", "已思考完毕，见下方可展开的过程", "已思考完毕"}) {
    removeAll(text, marker);
  }
  text = Text::trimmingWhitespaceAndNewlines(text);
  std::string line;
  // Running up to and including text.size() gives an empty text one harmless pass. The last line
  // sets start to size + 1, which ends the loop.
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
    line = Text::trimmingWhitespace(std::string_view(text).substr(start, end - start));
    if (!line.empty()) {
      break;
    }
    start = end + 1;
  }
  if (line.empty()) {
    line = text;
  }
  // The cut keeps two characters fewer than the limit and adds the ellipsis, so a shortened line
  // ends one under the maximum.
  if (Text::characterCount(line) > maxLineCharacters) {
    line = Text::characterPrefix(line, maxLineCharacters - 2) + "…";
  }
  return line;
}

// The length and the single sentence are only requests to the model; sanitizeOneLine is what holds
// a reply to one line and to the character limit.
std::string MonitorAIAssist::polishPrompt(std::string_view draft, std::string_view brief) {
  return AIClient::replyLanguageDirective() +
         "\nTask: polish the draft into one natural sentence (≤55 Chinese chars or ≤20 English "
         "words).\nKeep facts (numbers, process names); soft tone like a friend.\nForbidden: "
         "scare, virus, formalese, multi-sentence lists.\nDraft: " +
         std::string(draft) + "\nContext (optional, do not dump metrics):\n" + std::string(brief);
}

std::string MonitorAIAssist::polishSystemText() {
  return AIClient::replyLanguageDirective() +
         "\nYou polish Corvane monitor status. Output one readable line only.\nHigh load ≠ "
         "failure. No scare. Do not explain the polish.";
}

}  // namespace corvane
