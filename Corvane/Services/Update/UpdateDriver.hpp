// What the update controller and the update engine say to each other. The engine (the driver)
// reads the feed, downloads, verifies, extracts and installs; the controller is both its
// delegate and its user driver and answers every call below on the main thread. The numbers are
// the engine's own and fixed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <PlatformKit/Expected.hpp>

namespace corvane {

enum class UpdateCheckKind { userInitiated = 0, background = 1, informationOnly = 2 };

// How a pending reply of the engine is answered.
enum class UpdateChoice { skip = 0, install = 1, dismiss = 2 };

// The stage that comes with a found update; `installing` resumes an update downloaded earlier.
enum class UpdateItemStage { notDownloaded = 0, downloaded = 1, installing = 2 };

// Why the engine found no update (its error code `noUpdateFound`).
enum class NoUpdateReason { onLatestVersion = 1, onNewerThanLatest = 2 };

struct UpdateError {
  // The engine's own codes; any other failure carries `failure`.
  enum Code : int { failure = 1, cancelled = 2, noUpdateFound = 1001 };

  int code = failure;
  // With `noUpdateFound`: the reason number, absent when none came.
  std::optional<int> reason;
  // Localized text for the person.
  std::string description;

  [[nodiscard]] bool isNoUpdate() const { return code == noUpdateFound; }
  // `current` reasons: the running version is the latest or newer.
  [[nodiscard]] bool meansCurrent() const {
    return isNoUpdate() && reason &&
           (*reason == static_cast<int>(NoUpdateReason::onLatestVersion) ||
            *reason == static_cast<int>(NoUpdateReason::onNewerThanLatest));
  }
};

// One item of the feed.
struct UpdateItem {
  bool informationOnly = false;
  bool majorUpgrade = false;
  std::optional<std::string> archiveURL;
  std::string version;
  std::string displayVersion;

  bool operator==(const UpdateItem&) const = default;
};

using UpdateStatus = Expected<void, UpdateError>;
using UpdateReply = std::function<void(UpdateChoice)>;
using UpdateCallback = std::function<void()>;

// The engine as the controller drives it. Made and started once by the controller's factory.
class UpdateDriver {
 public:
  virtual ~UpdateDriver() = default;
  // A check, download or installation of the engine's own is under way.
  [[nodiscard]] virtual bool sessionInProgress() const = 0;
  // Asks the feed whether a newer version exists; shows nothing.
  virtual UpdateStatus checkForUpdateInformation() = 0;
  // A check that goes on to download and install an update the controller accepts.
  virtual UpdateStatus checkForUpdates() = 0;
};

}  // namespace corvane
