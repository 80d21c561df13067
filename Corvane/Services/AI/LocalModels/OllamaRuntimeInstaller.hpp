// Provides the local model server's program when none is on the machine: reuses an earlier
// install, or downloads the pinned release archive, checks its SHA-256 digest, unpacks it with
// tar into a staging folder and swaps it into the install folder, keeping the old install until
// the new one is in place. The download is started from the main thread; checking, unpacking
// and swapping run on a thread the installer owns. Dropping the installer cancels every install
// under way and waits only for the archive steps to give up.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <PlatformKit/Cancellation.hpp>
#include <PlatformKit/Expected.hpp>
#include <PlatformKit/HttpClient.hpp>
#include <PlatformKit/MainQueue.hpp>
#include <PlatformKit/PlatformContext.hpp>

#include "Services/AI/LocalModels/OllamaModelFailure.hpp"

namespace corvane {

class OllamaRuntimeInstaller {
 public:
  using Outcome = Expected<std::string, OllamaRuntimeError>;
  // Renames `from` to `to`; 0 or an errno value. Tests inject failures here.
  using Rename = std::function<int(const std::string& from, const std::string& to)>;

  struct Settings {
    // bundleDataFolder() + "/runtime/ollama".
    std::string installRoot;
    std::string version;
    // Absent when the build names no download host or no digest: nothing is requested then.
    std::optional<std::string> archiveURL;
    std::string expectedSHA256;
    std::string tarPath = "/usr/bin/tar";
    // Private download files go here.
    std::string temporaryDirectory;
    // Absent: the shared client.
    HttpClient* client = nullptr;
    Rename rename;

    // install folder: root + "/" + version.
    [[nodiscard]] std::string target() const { return installRoot + "/" + version; }
  };

  // The pinned release of this build, installed under `context`'s folders.
  [[nodiscard]] static Settings pinnedSettings(const PlatformContext& context);
  // "https://<host>/ollama/ollama/releases/download/<version>/<archive>", or nothing when the host
  // is empty.
  [[nodiscard]] static std::optional<std::string> archiveURL(std::string_view host,
                                                             std::string_view version,
                                                             std::string_view archiveName);

  // `queue` runs the completion; it must outlive every install started, also one the installer
  // cancelled when it went.
  OllamaRuntimeInstaller(Settings settings, MainQueue& queue);
  OllamaRuntimeInstaller(const OllamaRuntimeInstaller&) = delete;
  OllamaRuntimeInstaller& operator=(const OllamaRuntimeInstaller&) = delete;
  // Installs under way end with `cancelled`.
  ~OllamaRuntimeInstaller();

  // The path of a usable server executable, handed to `completion` on the main queue:
  // `runtimeDownload` when the archive cannot be fetched with status 200, the archive step's
  // outcome otherwise. Call on the main queue.
  void installRuntime(std::function<void(Outcome)> completion, CancellationToken token = {});

  // Checks `archive` against `expectedSHA256` (either case) and installs it into `target` below
  // `root`: `runtimeChecksum` before anything is created; `runtimeInstall` for a tree without a
  // usable server or a failed swap, the old install then kept or put back; file errors as they
  // are. Blocks; never call it on the main thread.
  [[nodiscard]] static Outcome installArchive(const std::string& archive, const std::string& root,
                                              const std::string& target,
                                              std::string_view expectedSHA256,
                                              const std::string& tarPath,
                                              const CancellationToken& token,
                                              const Rename& rename = {});

  // The "ollama" executable of a usable install in `folder` (one that also holds an executable
  // "llama-server"), found in name order without entering hidden entries or links to folders;
  // nothing otherwise.
  [[nodiscard]] static std::optional<std::string> locateExecutable(const std::string& folder);

 private:
  struct ArchiveSteps;

  Settings settings_;
  MainQueue& queue_;
  CancellationSource stopAll_;
  // Shared with downloads in flight, whose answers may come after the installer went.
  std::shared_ptr<ArchiveSteps> steps_;
};

}  // namespace corvane
