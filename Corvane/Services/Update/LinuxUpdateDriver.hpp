// The update engine on Linux. It reads the feed over https, picks the newest item above the
// running version, downloads the accepted archive (https only, no redirects, at most the
// announced length and `maximumArchiveBytes`) into a private download folder, checks its Ed25519
// signature against the build's public key before anything is unpacked, unpacks a ".zip" beside
// the user-owned install folder, checks that the version signed inside it is the one offered and
// newer than the running one, exchanges it with that folder, and asks for a relaunch. Every
// step reports to the update controller, which decides; errors carry texts of the string tables.
//
// Main thread, except the verification, unpacking and swap, which run on a worker of its own.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <PlatformKit/HttpClient.hpp>
#include <PlatformKit/MainQueue.hpp>
#include <PlatformKit/SerialExecutor.hpp>

#include "Services/Update/Appcast.hpp"
#include "Services/Update/UpdateDriver.hpp"

namespace corvane {

class AppUpdateController;

class LinuxUpdateDriver final : public UpdateDriver {
 public:
  static constexpr std::uint64_t maximumArchiveBytes = 512ull << 20;

  struct Settings {
    std::string feedURL;
    // The only host whose archives are downloaded.
    std::string officialHost;
    // Ed25519, 64 hexadecimal digits.
    std::string publicKeyHex;
    std::string currentVersion;
    // Private (0700) folder for downloads; made when missing.
    std::string downloadFolder;
    // The running program, links resolved.
    std::string executablePath;
    HttpClient::Options http;
    // Starts the installed program once this process has let go; true when it will.
    std::function<void(const std::string& program)> relaunch;
    MainQueue* mainQueue = nullptr;

    // The running process: $XDG_CACHE_HOME/Corvane/updates, /proc/self/exe, the application's
    // version and the quit-then-start relaunch.
    [[nodiscard]] static Settings standard(std::string host, std::string publicKeyHex);
  };

  LinuxUpdateDriver(AppUpdateController& delegate, Settings settings);
  LinuxUpdateDriver(const LinuxUpdateDriver&) = delete;
  LinuxUpdateDriver& operator=(const LinuxUpdateDriver&) = delete;
  ~LinuxUpdateDriver() override;

  [[nodiscard]] static Expected<std::unique_ptr<UpdateDriver>, UpdateError> make(
      AppUpdateController& delegate, Settings settings);

  [[nodiscard]] bool sessionInProgress() const override { return session_ != nullptr; }
  UpdateStatus checkForUpdateInformation() override;
  UpdateStatus checkForUpdates() override;

 private:
  struct Session;

  void fetchFeed(std::shared_ptr<Session> session,
                 std::function<void(Expected<std::vector<AppcastItem>, UpdateError>)> done);
  void offer(std::shared_ptr<Session> session, AppcastItem item);
  void download(std::shared_ptr<Session> session, AppcastItem item);
  void prepare(std::shared_ptr<Session> session, AppcastItem item, std::string archive);
  void install(std::shared_ptr<Session> session, std::string installFolder, std::string staging);
  void fail(const std::shared_ptr<Session>& session, std::string_view key);
  void end(const std::shared_ptr<Session>& session);
  [[nodiscard]] UpdateError noUpdateError(const std::vector<AppcastItem>& items) const;

  AppUpdateController& delegate_;
  Settings settings_;
  HttpClient client_;
  std::shared_ptr<Session> session_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  SerialExecutor worker_{"corvane.update"};
};

// Relaunch after an update: remembers the program to start and asks the application to quit;
// the program starts once the process has saved its state and let go of its single-instance
// socket.
namespace UpdateRelaunch {
// Connected by the application to its quit path.
void setQuitHandler(std::function<void()> handler);
void request(const std::string& program);
// Starts the requested program, if any, detached; call as the process ends.
void runIfRequested();
}  // namespace UpdateRelaunch

}  // namespace corvane
