// The staged progress record of one long scan: a fixed list of named stages (for the junk scan,
// one per category), which are done with what count and size, which one is active, and whether
// the run is running, stopped, complete or only partly complete. A plain value: the service that
// owns it mutates it and observers see each new value whole. A stopped journey can be resumed by
// beginning again with the same stage list and skipping `completedIDs()`.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <PlatformKit/Clock.hpp>
#include <PlatformKit/RawRepresentable.hpp>

namespace corvane {

class ScanJourney {
 public:
  // One named stage; its identity in lists is its `id`.
  struct Stage {
    std::string id;
    bool completed = false;
    // It finished with incomplete results.
    bool partial = false;
    // How many results it produced and how many bytes they hold, when known.
    std::optional<std::int64_t> count;
    std::optional<std::uint64_t> bytes;

    friend bool operator==(const Stage&, const Stage&) = default;
  };

  enum class Status { idle, running, stopped, complete, partial };

  // An idle journey without stages.
  ScanJourney() = default;
  // An idle journey with one fresh stage per id, in order.
  explicit ScanJourney(const std::vector<std::string>& stageIDs);

  [[nodiscard]] const std::vector<Stage>& stages() const { return stages_; }
  [[nodiscard]] const std::optional<std::string>& activeID() const { return activeID_; }
  [[nodiscard]] Status status() const { return status_; }
  // Wall-clock start of the current run; absent before the first `begin`.
  [[nodiscard]] const std::optional<Clock::WallTime>& startedAt() const { return startedAt_; }
  // The ids of the completed stages.
  [[nodiscard]] std::set<std::string> completedIDs() const;

  // Starts a run. Resuming with exactly the current stage ids, in order, keeps every stage and
  // `startedAt`; anything else starts over with fresh stages and `startedAt` = `now`. Either way
  // the journey is running with no active stage.
  void begin(const std::vector<std::string>& stageIDs, bool resuming, Clock::WallTime now);

  // The operations below act only while running; in any other state they are ignored, so a late
  // report from an abandoned run cannot alter the journey. Where ids repeat, the first stage with
  // the id is the one acted on.

  // Makes the stage with `id` active; an unknown id changes nothing.
  void start(std::string_view id);
  // Completes the active stage (without count or bytes) unless it is `id` itself, then makes
  // `id` active when such a stage exists; an unknown id leaves no stage active.
  void advance(std::string_view id);
  // Records the stage with `id` as finished with the given results; clears `activeID` when it
  // was this stage. An unknown id changes nothing.
  void complete(std::string_view id, std::optional<std::int64_t> count,
                std::optional<std::uint64_t> bytes, bool partial);
  // Ends the run: `partial` when asked, or when any stage is unfinished or partial; otherwise
  // `complete` (also for a journey without stages).
  void finish(bool partial);
  // Interrupts the run, keeping stage states and `startedAt` for a later resume.
  void stop();

  friend bool operator==(const ScanJourney&, const ScanJourney&) = default;

 private:
  [[nodiscard]] Stage* firstStage(std::string_view id);

  std::vector<Stage> stages_;
  std::optional<std::string> activeID_;
  Status status_ = Status::idle;
  std::optional<Clock::WallTime> startedAt_;
};

template <>
struct RawValues<ScanJourney::Status> {
  static constexpr std::array<std::string_view, 5> values = {"idle", "running", "stopped",
                                                             "complete", "partial"};
};

}  // namespace corvane
