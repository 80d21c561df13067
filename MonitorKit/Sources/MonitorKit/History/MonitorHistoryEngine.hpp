// The history engine: turns the recorder's stream of frames into the history archive. It keeps
// the ring of recent frames and a minute sample about once a minute, opens an incident event when
// processor load (cpu >= 0.85) or memory pressure (warning or critical) has held for 20 seconds,
// recovers it when the condition has been gone for 20 seconds, interrupts events and observed
// quit actions when recording has a hole, creates the user's marks, and prunes the archive after
// every frame and mark. A plain value without input, output or clock of its own: every time comes
// from a frame or the caller. Main thread only, like the recorder that owns it.
#pragma once

#include <chrono>
#include <cstddef>

#include <MonitorKit/History/MonitorHistoryArchive.hpp>
#include <MonitorKit/History/SustainedCondition.hpp>
#include <PlatformKit/Clock.hpp>
#include <PlatformKit/UUID.hpp>

namespace corvane {

struct MonitorHistoryEngine {
  // A frame more than this after the previous one, or not after it, is a hole in recording.
  static constexpr std::chrono::seconds holeThreshold{15};
  // An event keeps its newest frames up to this count.
  static constexpr std::size_t framesPerEvent = 125;
  // Minute samples are at least this far apart and keep the first rows of each top list.
  static constexpr std::chrono::seconds minuteSampleSpacing{60};
  static constexpr std::size_t minuteSampleRows = 3;
  // The processor condition: total usage at or above this.
  static constexpr double highProcessorUsage = 0.85;
  // A new event or mark starts with the recent frames from this long before it.
  static constexpr std::chrono::seconds preRoll{300};

  MonitorHistoryArchive archive;
  SustainedCondition cpuRule;
  SustainedCondition memoryRule;

  // Adds a tick or gap frame: interrupts first when it follows a hole or is a gap, then adds it
  // to the recent ring, to every event whose capture window holds its time, and as a minute
  // sample when one is due; feeds both rules, opening or recovering events; interrupts the kind
  // whose input is unknown; prunes at the frame's time. True when it opened at least one event.
  bool append(MonitorHistoryFrame frame);

  // Interrupts every active event (endedAt `time`) and every observing action record, and resets
  // both rules.
  void interrupt(Clock::WallTime time);

  // Appends a manual event at `time` holding the recent frames of the 300 seconds before it,
  // prunes at `time` and returns the event's id. Adds no frame and leaves the rules alone.
  UUID mark(Clock::WallTime time);

  bool operator==(const MonitorHistoryEngine&) const = default;
};

}  // namespace corvane
