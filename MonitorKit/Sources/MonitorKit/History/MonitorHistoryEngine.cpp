/*
 * Feeds each frame through a fixed sequence over the archive that MonitorHistoryEngine owns: hole
 * check, capture into open event windows, minute sampling, the recent ring, the two rules, then
 * pruning. The helpers above the methods change the archive directly, while the rules only report
 * that a condition has tripped or ended. Events copy their earlier frames out of the recent ring,
 * so the ring must be filled before a rule may open one. Frames after that reach the event one at
 * a time as they arrive.
 */
#include <algorithm>
#include <iterator>
#include <optional>

#include <MonitorKit/History/MonitorHistoryEngine.hpp>
#include <MonitorKit/Sampling/MonitorTime.hpp>

namespace corvane {
namespace {

using Kind = MonitorHistoryEvent::Kind;
using State = MonitorHistoryEvent::State;

double seconds(std::chrono::seconds span) {
  return static_cast<double>(span.count());
}

bool isHole(const MonitorHistoryArchive& archive, Clock::WallTime time) {
  if (archive.recent.empty()) {
    // The first frame into an empty ring has nothing to follow, so it is no hole.
    return false;
  }
  const double elapsed = secondsBetween(archive.recent.back().time, time);
  // With the last frame at 12:00:00, one at 12:00:15 continues the recording and one at 12:00:16
  // does not. The second test catches a clock that was set back or stood still.
  return elapsed > seconds(MonitorHistoryEngine::holeThreshold) || elapsed <= 0;
}

void interruptKind(MonitorHistoryArchive& archive, Kind kind, Clock::WallTime time) {
  for (MonitorHistoryEvent& event : archive.events) {
    if (event.kind == kind && event.state == State::active) {
      event.state = State::interrupted;
      event.endedAt = time;
    }
  }
}

std::vector<MonitorHistoryFrame> preRollFrames(const MonitorHistoryArchive& archive,
                                               Clock::WallTime time) {
  const Clock::WallTime from = time - MonitorHistoryEngine::preRoll;
  std::vector<MonitorHistoryFrame> frames;
  // Only the lower bound is tested. The ring reaches back further than the pre-roll, so older
  // frames have to be left out here.
  std::copy_if(archive.recent.begin(), archive.recent.end(), std::back_inserter(frames),
               [&](const MonitorHistoryFrame& frame) { return frame.time >= from; });
  return frames;
}

// Opens an event of `kind` when its rule tripped, recovers the newest active one when it
// recovered. True when an event was opened.
bool transition(MonitorHistoryArchive& archive, Kind kind, bool tripped, Clock::WallTime time) {
  if (tripped) {
    archive.events.push_back(MonitorHistoryEvent{.id = UUID(),
                                                 .kind = kind,
                                                 .time = time,
                                                 .state = State::active,
                                                 .endedAt = std::nullopt,
                                                 .frames = preRollFrames(archive, time)});
    return true;
  }
  // Events are stored in creation order, so the first match from the back is the newest.
  const auto newestActive = std::find_if(
      archive.events.rbegin(), archive.events.rend(), [&](const MonitorHistoryEvent& event) {
        return event.kind == kind && event.state == State::active;
      });
  if (newestActive != archive.events.rend()) {
    newestActive->state = State::recovered;
    newestActive->endedAt = time;
  }
  return false;
}

void captureInEvents(MonitorHistoryArchive& archive, const MonitorHistoryFrame& frame) {
  for (MonitorHistoryEvent& event : archive.events) {
    // The lower bound is strict because an event opened at this time already took that frame from
    // the ring. An event at 12:00:00 captures frames after that and up to 12:05:00 inclusive.
    if (event.time < frame.time && frame.time <= event.captureUntil()) {
      event.frames.push_back(frame);
      // The oldest frames go first, so a long capture pushes out the pre-roll: a 126th frame
      // removes the first one.
      if (event.frames.size() > MonitorHistoryEngine::framesPerEvent) {
        event.frames.erase(
            event.frames.begin(),
            event.frames.end() - static_cast<std::ptrdiff_t>(MonitorHistoryEngine::framesPerEvent));
      }
    }
  }
}

template <typename Row>
void keepFirstRows(std::vector<Row>& rows) {
  if (rows.size() > MonitorHistoryEngine::minuteSampleRows) {
    rows.resize(MonitorHistoryEngine::minuteSampleRows);
  }
}

void sampleMinute(MonitorHistoryArchive& archive, const MonitorHistoryFrame& frame) {
  // Spacing counts from the last kept sample, not from full clock minutes: 59 seconds after it
  // nothing is kept, 60 seconds after it the frame is.
  if (!archive.minuteSamples.empty() &&
      secondsBetween(archive.minuteSamples.back().time, frame.time) <
          seconds(MonitorHistoryEngine::minuteSampleSpacing)) {
    return;
  }
  // The lists are cut in a copy, as the recent ring still takes the frame with all its rows.
  MonitorHistoryFrame sample = frame;
  keepFirstRows(sample.topCPU);
  keepFirstRows(sample.topRAM);
  keepFirstRows(sample.diskProcesses);
  archive.minuteSamples.push_back(std::move(sample));
}

std::optional<bool> memoryCondition(std::optional<MemoryPressure> pressure) {
  if (pressure == MemoryPressure::warning || pressure == MemoryPressure::critical) {
    return true;
  }
  if (pressure == MemoryPressure::normal) {
    return false;
  }
  // An absent or other pressure value is unknown, which is not the same as normal: append
  // interrupts on it instead of letting the event recover.
  return std::nullopt;
}

}  // namespace

bool MonitorHistoryEngine::append(MonitorHistoryFrame frame) {
  const Clock::WallTime time = frame.time;
  if (isHole(archive, time)) {
    interrupt(time);
  }
  if (frame.gap) {
    interrupt(time);
  }
  captureInEvents(archive, frame);
  sampleMinute(archive, frame);

  // Both inputs are worked out before the frame is moved into the ring, since it must not be read
  // afterwards.
  const std::optional<bool> processorInput =
      frame.cpu ? std::optional(*frame.cpu >= highProcessorUsage) : std::nullopt;
  const std::optional<bool> memoryInput = memoryCondition(frame.memoryPressure);
  // This comes after the hole check, which would otherwise compare the frame with itself, and
  // before the rules, so that an event opened now includes this frame in its pre-roll.
  archive.recent.push_back(std::move(frame));

  bool opened = false;
  if (const std::optional<bool> change = cpuRule.consume(processorInput, time)) {
    opened = transition(archive, Kind::cpu, *change, time) || opened;
  }
  if (const std::optional<bool> change = memoryRule.consume(memoryInput, time)) {
    // The call stands left of the || so that it runs even when the processor rule has already
    // opened an event for this frame.
    opened = transition(archive, Kind::memory, *change, time) || opened;
  }
  // An unknown reading ends only its own kind. A frame without a cpu value leaves an active memory
  // event and its rule running.
  if (!processorInput) {
    interruptKind(archive, Kind::cpu, time);
    cpuRule.reset();
  }
  if (!memoryInput) {
    interruptKind(archive, Kind::memory, time);
    memoryRule.reset();
  }
  archive.prune(time);
  return opened;
}

void MonitorHistoryEngine::interrupt(Clock::WallTime time) {
  interruptKind(archive, Kind::cpu, time);
  interruptKind(archive, Kind::memory, time);
  cpuRule.reset();
  memoryRule.reset();
  // Records with a decided outcome keep it; only those still waiting for one are closed.
  for (MonitorActionRecord& action : archive.actions) {
    if (action.outcome == MonitorActionRecord::Outcome::observing) {
      action.outcome = MonitorActionRecord::Outcome::interrupted;
    }
  }
}

UUID MonitorHistoryEngine::mark(Clock::WallTime time) {
  MonitorHistoryEvent event{.id = UUID(),
                            .kind = Kind::manual,
                            .time = time,
                            .state = State::marked,
                            .endedAt = std::nullopt,
                            .frames = preRollFrames(archive, time)};
  // The id is copied out first because the event is moved into the list.
  const UUID id = event.id;
  archive.events.push_back(std::move(event));
  archive.prune(time);
  return id;
}

}  // namespace corvane
