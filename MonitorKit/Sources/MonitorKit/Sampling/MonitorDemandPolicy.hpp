// What the monitor samples, how often, and how the demand reads as one word: pure rules over the
// demand record that the monitor service keeps (which views are on screen, what the menu bar
// shows, open health scans, the history recorder's needs) and the user's refresh interval.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string_view>

#include <PlatformKit/RawRepresentable.hpp>

namespace corvane {

// The key of each sampler, in the order all cases are listed.
enum class MonitorSamplerID {
  cpuLoad,
  cpuAverage,
  ram,
  topCPU,
  topRAM,
  disks,
  diskActivity,
  network,
  gpus,
  sensors,
  battery,
};

template <>
struct RawValues<MonitorSamplerID> {
  static constexpr std::array<std::string_view, 11> values = {
      "cpuLoad",      "cpuAverage", "ram",  "topCPU",  "topRAM",  "disks",
      "diskActivity", "network",    "gpus", "sensors", "battery",
  };
};

using MonitorSamplerSet = std::set<MonitorSamplerID>;

// The demand signals; all false and 0 at first.
struct MonitorDemandState {
  bool mainWindowVisible = false;
  bool monitorPageVisible = false;
  bool menuBarPanelVisible = false;
  // The menu bar item shows a processor or a memory figure.
  bool menuBarCPU = false;
  bool menuBarRAM = false;
  // Open diagnostic sampling tokens (health scans).
  std::int64_t diagnosticDemandCount = 0;
  // History recording is on and the system is awake.
  bool historyEnabled = false;
  // The history recorder's boost deadline lies ahead.
  bool historyBoosted = false;
  bool sleeping = false;

  bool operator==(const MonitorDemandState&) const = default;
};

// One word for the demand, shown by the interface.
struct MonitorSamplingMode {
  enum class Kind { menuBar, stopped, recording, workbench, diagnostic, foreground, menuBarPanel };

  Kind kind = Kind::stopped;
  // What the menu bar item shows; meaningful for `menuBar` only.
  bool cpu = false;
  bool ram = false;

  [[nodiscard]] static MonitorSamplingMode menuBar(bool cpu, bool ram) {
    return {Kind::menuBar, cpu, ram};
  }
  [[nodiscard]] static MonitorSamplingMode of(Kind kind) { return {kind, false, false}; }

  // Same case, and for `menuBar` the same flags.
  bool operator==(const MonitorSamplingMode& other) const {
    return kind == other.kind && (kind != Kind::menuBar || (cpu == other.cpu && ram == other.ram));
  }
};

namespace MonitorDemandPolicy {

// The samplers the history recorder needs.
inline const MonitorSamplerSet historySet = {
    MonitorSamplerID::cpuLoad, MonitorSamplerID::ram,          MonitorSamplerID::topCPU,
    MonitorSamplerID::topRAM,  MonitorSamplerID::diskActivity, MonitorSamplerID::gpus,
    MonitorSamplerID::sensors,
};

// The samplers that run: none while sleeping; all while a monitor view is on screen (the monitor
// page in the visible main window, or the menu bar panel); otherwise the union of what the main
// window, the menu bar figures, open diagnostic tokens and history recording need.
[[nodiscard]] MonitorSamplerSet activeSamplers(const MonitorDemandState& demand);

// The period in whole seconds of an active sampler, given the user's refresh interval
// (`refreshInterval`, seconds). History samplers follow the history's pace (2 s boosted, else 5 s)
// while recording; every other case follows the refresh interval while a monitor view is shown
// or a diagnostic token is open, and reads every 5 s otherwise.
[[nodiscard]] int samplingInterval(MonitorSamplerID sampler, const MonitorDemandState& demand,
                                   int refreshInterval);

// stopped while sleeping, then foreground, menuBarPanel, diagnostic, recording, workbench,
// menuBar(cpu, ram) as the first matching demand says; stopped when nothing is asked.
[[nodiscard]] MonitorSamplingMode samplingMode(const MonitorDemandState& demand);

}  // namespace MonitorDemandPolicy
}  // namespace corvane
