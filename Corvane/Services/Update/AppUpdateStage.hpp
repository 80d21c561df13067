// The one published stage of the update control and the working copy of it with the byte counts
// of a running download. Values compared by case and payload.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace corvane {

struct AppUpdateStage {
  enum class Kind {
    available,
    downloading,
    preparing,
    idle,
    probing,
    checking,
    waitingToInstall,
    installing,
    current,
    unavailable,
    failed,
    cancelled,
    development,
  };

  Kind kind = Kind::idle;
  // `downloading` and `preparing` only: 0 to 100, absent while indeterminate.
  std::optional<int> percent;
  // `available` only.
  std::string version;

  [[nodiscard]] static AppUpdateStage available(std::string version) {
    return {Kind::available, std::nullopt, std::move(version)};
  }
  [[nodiscard]] static AppUpdateStage downloading(std::optional<int> percent = std::nullopt) {
    return {Kind::downloading, percent, {}};
  }
  [[nodiscard]] static AppUpdateStage preparing(std::optional<int> percent = std::nullopt) {
    return {Kind::preparing, percent, {}};
  }
  [[nodiscard]] static AppUpdateStage of(Kind kind) { return {kind, std::nullopt, {}}; }

  // downloading, preparing, probing, checking, waitingToInstall, installing.
  [[nodiscard]] bool isBusy() const;

  friend bool operator==(const AppUpdateStage&, const AppUpdateStage&) = default;
};

// The controller's working copy: the stage and the counts of the archive being downloaded.
struct AppUpdateState {
  AppUpdateStage stage;
  // Absent until announced, and when announced as 0.
  std::optional<std::uint64_t> expectedByteCount;
  // Saturates at the largest 64-bit value.
  std::uint64_t receivedByteCount = 0;

  // Clamps a percent of `downloading`/`preparing` to 0...100, then replaces the stage when it
  // differs.
  void setStage(AppUpdateStage next);
  // The download's percent from the counts: truncated, capped at 100, indeterminate without an
  // announced length or before the first byte.
  void updateDownloadProgress();
  // Only while `preparing`: a fraction that is not finite makes it indeterminate; otherwise the
  // fraction, clamped to 0...1, as a truncated percent.
  void extractionProgress(double fraction);

  friend bool operator==(const AppUpdateState&, const AppUpdateState&) = default;
};

}  // namespace corvane
