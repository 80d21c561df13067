/*
 * Finds a usable server under the version's install folder or fetches, checks and unpacks the
 * release archive to create one. An install runs from the caller's thread to the HTTP client's
 * answer, then to a background task that calls `installArchive`, and every outcome is posted to
 * the queue. The callbacks hold copies and shared pointers instead of the installer, so they may
 * run after it is gone. What they share with it is the mutex-guarded task holder and a token that
 * links the caller's stop with the installer's own.
 */
#include "Services/AI/LocalModels/OllamaRuntimeInstaller.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <mutex>
#include <unistd.h>
#include <vector>

#include <sys/stat.h>

#include <PlatformKit/BackgroundTasks.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/ParsedURL.hpp>
#include <PlatformKit/ProcessRunner.hpp>
#include <PlatformKit/Sha256.hpp>
#include <PlatformKit/Text.hpp>
#include <PlatformKit/UUID.hpp>
#include <PlatformKit/UniqueFd.hpp>

#ifndef CORVANE_OLLAMA_VERSION
// Names both the release path in the URL and the install folder, so another version installs
// beside the older one. The digest has to change together with version and archive name, or every
// download ends in `runtimeChecksum`.
#define CORVANE_OLLAMA_VERSION "v0.33.1"
#endif
#ifndef CORVANE_OLLAMA_ARCHIVE
#define CORVANE_OLLAMA_ARCHIVE "ollama-linux-amd64.tgz"
#endif
#ifndef CORVANE_OLLAMA_DOWNLOAD_HOST
#define CORVANE_OLLAMA_DOWNLOAD_HOST ""
#endif
#ifndef CORVANE_OLLAMA_ARCHIVE_SHA256
#define CORVANE_OLLAMA_ARCHIVE_SHA256 ""
#endif

namespace corvane {
namespace {

using namespace std::chrono_literals;
using Kind = OllamaModelFailure::Kind;

// Cancellation is looked at once per chunk, so this also bounds how much is still read after a
// stop.
constexpr std::size_t hashChunkBytes = 1'048'576;
constexpr double unpackDeadlineSeconds = 120;

OllamaRuntimeError failure(Kind kind) {
  return OllamaRuntimeError::of(kind);
}

bool isHidden(std::string_view name) {
  return name.starts_with('.');
}

// Every entry below `folder` in the order a walk in name order meets it, folders before their
// contents; hidden entries and links to folders are not entered.
void collectEntries(const std::string& folder, std::vector<std::string>& entries) {
  auto names = FileSystem::contentsOfDirectory(folder);
  // A folder that cannot be listed adds no entries, so callers see it as holding no server.
  if (!names) {
    return;
  }
  std::sort(names->begin(), names->end());
  for (const std::string& name : *names) {
    if (isHidden(name)) {
      continue;
    }
    const std::string path = folder + "/" + name;
    entries.push_back(path);
    struct stat status {};
    // `lstat` reports a link to a folder as a link, so the walk stays inside the tree and cannot
    // loop.
    if (::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
      collectEntries(path, entries);
    }
  }
}

std::string lastComponent(const std::string& path) {
  return path.substr(path.rfind('/') + 1);
}

// Also true for a dangling link, which would occupy the install path just as a folder does.
bool pathExists(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0;
}

void removeTree(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);  // never follows a link
}

int renameDefault(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// Reads the file in full chunks and returns the hex digest. A file of 2,500,000 bytes is hashed as
// 1,048,576, 1,048,576 and 402,848 bytes; the next round fills nothing and ends the loop.
Expected<std::string, OllamaRuntimeError> hashFile(const std::string& archive,
                                                   const CancellationToken& token) {
  UniqueFd file(::open(archive.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file) {
    return Unexpected(OllamaRuntimeError::of(PlatformError::posix(errno, "open")));
  }
  Sha256 hash;
  std::vector<char> buffer(hashChunkBytes);
  for (;;) {
    std::size_t filled = 0;
    // `read` may return less than asked, so only a zero count means the end of the file.
    while (filled < buffer.size()) {
      const ssize_t count = ::read(file.get(), buffer.data() + filled, buffer.size() - filled);
      if (count < 0 && errno == EINTR) {
        continue;
      }
      if (count < 0) {
        return Unexpected(OllamaRuntimeError::of(PlatformError::posix(errno, "read")));
      }
      if (count == 0) {
        break;
      }
      filled += static_cast<std::size_t>(count);
    }
    if (filled == 0) {
      return hash.finishHex();
    }
    // A stop that arrives after the last chunk goes unnoticed here; `installArchive` looks at the
    // token again before the swap.
    if (token.stop_requested()) {
      return Unexpected(OllamaRuntimeError::cancelled());
    }
    hash.update(std::string_view(buffer.data(), filled));
  }
}

// Deletes the staging folder on every way out.
class StagingFolder {
 public:
  explicit StagingFolder(std::string path) : path_(std::move(path)) {}
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;
  // After a successful swap the path no longer exists, and removing it does nothing.
  ~StagingFolder() { removeTree(path_); }
  [[nodiscard]] const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

std::optional<std::string> OllamaRuntimeInstaller::archiveURL(std::string_view host,
                                                              std::string_view version,
                                                              std::string_view archiveName) {
  if (host.empty()) {
    return std::nullopt;
  }
  return "https://" + std::string(host) + "/ollama/ollama/releases/download/" +
         std::string(version) + "/" + std::string(archiveName);
}

OllamaRuntimeInstaller::Settings OllamaRuntimeInstaller::pinnedSettings(
    const PlatformContext& context) {
  // Without a digest the URL stays absent even if a host is set, because the archive could not be
  // checked.
  const std::string_view digest = CORVANE_OLLAMA_ARCHIVE_SHA256;
  return Settings{
      .installRoot = context.bundleDataFolder() + "/runtime/ollama",
      .version = CORVANE_OLLAMA_VERSION,
      .archiveURL = digest.empty() ? std::nullopt
                                   : archiveURL(CORVANE_OLLAMA_DOWNLOAD_HOST,
                                                CORVANE_OLLAMA_VERSION, CORVANE_OLLAMA_ARCHIVE),
      .expectedSHA256 = std::string(digest),
      .temporaryDirectory = context.temporaryDirectory,
  };
}

struct OllamaRuntimeInstaller::ArchiveSteps {
  std::mutex mutex;
  // Gone once the installer went: a download that ends later starts no step.
  std::unique_ptr<BackgroundTasks> tasks = std::make_unique<BackgroundTasks>();
};

OllamaRuntimeInstaller::OllamaRuntimeInstaller(Settings settings, MainQueue& queue)
    : settings_(std::move(settings)), queue_(queue), steps_(std::make_shared<ArchiveSteps>()) {}

// The stop comes first so that running archive steps give up early instead of being waited for
// until they finish. Resetting under the lock means a download's answer either started its step
// before this or finds no tasks and reports `cancelled`.
OllamaRuntimeInstaller::~OllamaRuntimeInstaller() {
  stopAll_.request_stop();
  std::lock_guard lock(steps_->mutex);
  steps_->tasks.reset();
}

std::optional<std::string> OllamaRuntimeInstaller::locateExecutable(const std::string& folder) {
  std::vector<std::string> entries;
  collectEntries(folder, entries);
  const auto executableNamed = [&entries](std::string_view name) -> std::optional<std::string> {
    for (const std::string& entry : entries) {
      if (lastComponent(entry) == name && FileSystem::isExecutableFile(entry)) {
        return entry;
      }
    }
    return std::nullopt;
  };
  // An "ollama" without "llama-server" beside it in the tree counts as no install, so an
  // incomplete tree gets replaced instead of started.
  if (!executableNamed("llama-server")) {
    return std::nullopt;
  }
  return executableNamed("ollama");
}

OllamaRuntimeInstaller::Outcome OllamaRuntimeInstaller::installArchive(
    const std::string& archive, const std::string& root, const std::string& target,
    std::string_view expectedSHA256, const std::string& tarPath, const CancellationToken& token,
    const Rename& rename) {
  const Rename move = rename ? rename : Rename(renameDefault);
  auto digest = hashFile(archive, token);
  if (!digest) {
    return Unexpected(digest.error());
  }
  // Only the expected digest is lowered, so the comparison relies on `finishHex` returning
  // lowercase.
  if (*digest != Text::lowercased(expectedSHA256)) {
    return Unexpected(failure(Kind::runtimeChecksum));
  }
  if (Status created = FileSystem::createDirectories(root); !created) {
    return Unexpected(OllamaRuntimeError::of(created.error()));
  }
  // Staging lies under `root`, like the target, because `rename` cannot move a folder across file
  // systems. The random name keeps parallel installs apart.
  const std::string stagingPath = root + "/.install-" + UUID().uuidString();
  if (::mkdir(stagingPath.c_str(), 0700) != 0) {
    return Unexpected(OllamaRuntimeError::of(PlatformError::posix(errno, "mkdir")));
  }
  // Declared only after `mkdir` succeeded, so the cleanup never removes a folder this call did not
  // create.
  const StagingFolder staging(stagingPath);

  const auto unpacked = ProcessRunner::runSync(
      {tarPath, "-xzf", archive, "-C", staging.path()}, std::nullopt, std::nullopt,
      unpackDeadlineSeconds, ProcessOutputLimits(4096, 4096), cancellationPoll(token));
  if (!unpacked) {
    return Unexpected(
        OllamaRuntimeError::of(PlatformError{"process", static_cast<int>(unpacked.error().kind) + 1,
                                             unpacked.error().errorDescription(), nullptr}));
  }
  // Tested before the exit code, since a tar stopped halfway would otherwise be reported as
  // `runtimeInstall`.
  if (unpacked->wasCancelled) {
    return Unexpected(OllamaRuntimeError::cancelled());
  }
  if (unpacked->timedOut || unpacked->exitCode != 0 || !locateExecutable(staging.path())) {
    return Unexpected(failure(Kind::runtimeInstall));
  }
  // The last look at the token: from here the swap runs to its end, so a stop cannot leave the old
  // install moved aside.
  if (token.stop_requested()) {
    return Unexpected(OllamaRuntimeError::cancelled());
  }
  // An install that finished meanwhile wins; this tree is dropped.
  if (auto installed = locateExecutable(target)) {
    return *installed;
  }
  std::optional<std::string> backup;
  // Whatever is at `target` now holds no usable server. It is moved away first because `rename`
  // cannot replace a folder that has contents.
  if (pathExists(target)) {
    backup = root + "/.previous-" + UUID().uuidString();
    if (const int error = move(target, *backup); error != 0) {
      return Unexpected(OllamaRuntimeError::of(PlatformError::posix(error, "rename")));
    }
  }
  // On failure the old tree goes back to its place; the backup is deleted only once the new tree
  // is in position.
  if (move(staging.path(), target) != 0) {
    if (backup) {
      (void)move(*backup, target);
    }
    return Unexpected(failure(Kind::runtimeInstall));
  }
  if (backup) {
    removeTree(*backup);
  }
  // Searched again because paths found in staging are no longer valid:
  // `root/.install-X/bin/ollama` is now `target/bin/ollama`.
  if (auto installed = locateExecutable(target)) {
    return *installed;
  }
  return Unexpected(failure(Kind::runtimeInstall));
}

void OllamaRuntimeInstaller::installRuntime(std::function<void(Outcome)> completion,
                                            CancellationToken token) {
  // Takes the queue by reference and not the installer, which is why the queue must outlive late
  // answers.
  auto finish = [&queue = queue_, completion = std::move(completion)](Outcome outcome) mutable {
    queue.post([completion = std::move(completion), outcome = std::move(outcome)]() mutable {
      completion(std::move(outcome));
    });
  };
  const std::string target = settings_.target();
  if (auto installed = locateExecutable(target)) {
    finish(*installed);
    return;
  }
  // Shared by the request and the archive step, so one stop from either side reaches whichever of
  // them is running.
  const auto stop = std::make_shared<LinkedCancellation>(token, stopAll_.get_token());
  if (stop->token().stop_requested()) {
    finish(Unexpected(OllamaRuntimeError::cancelled()));
    return;
  }
  if (!settings_.archiveURL || settings_.expectedSHA256.empty()) {
    finish(Unexpected(failure(Kind::runtimeDownload)));
    return;
  }
  // A private file (O_EXCL, 0600) that nobody else can swap or read.
  std::string downloadPath = settings_.temporaryDirectory + "/corvane-ollama-XXXXXX";
  // `mkostemp` writes the final name over the X characters, so `downloadPath` is the real path
  // only from here on.
  auto file = std::make_shared<UniqueFd>(::mkostemp(downloadPath.data(), O_CLOEXEC));
  if (!*file) {
    finish(Unexpected(failure(Kind::runtimeDownload)));
    return;
  }
  // A large archive may take any length of time as long as data keeps coming; 120 seconds of
  // silence end it.
  HttpRequest request{.url = *settings_.archiveURL,
                      .withoutTotalTimeout = true,
                      .idleTimeout = 120s,
                      .followRedirects = true,
                      .redirectPolicy =
                          [](std::string_view next) {
                            // Each redirect target must be https too, so a hop to plain http is
                            // refused.
                            const auto url = ParsedURL::parse(next);
                            return url && url->scheme == "https";
                          },
                      .onBodyChunk =
                          [file](std::string_view chunk) {
                            // A failed write, for example on a full disk, is reported to the
                            // client as false.
                            return FileSystem::writeAll(file->get(), chunk).hasValue();
                          }};
  HttpClient& client = settings_.client != nullptr ? *settings_.client : HttpClient::shared();
  client.send(
      std::move(request),
      [file, downloadPath, settings = settings_, stop, steps = steps_,
       finish = std::move(finish)](Result<HttpResponse> response) mutable {
        *file = UniqueFd();
        const CancellationToken token = stop->token();
        // `cancelled` is reported only when no response came; a 404 stays `runtimeDownload` even
        // after a stop.
        if (!response || response->statusCode != 200) {
          ::unlink(downloadPath.c_str());
          finish(Unexpected(!response && token.stop_requested() ? OllamaRuntimeError::cancelled()
                                                                : failure(Kind::runtimeDownload)));
          return;
        }
        // Held until the step has started, so the destructor cannot drop the tasks between the
        // check and the start.
        std::lock_guard lock(steps->mutex);
        if (!steps->tasks) {
          ::unlink(downloadPath.c_str());
          finish(Unexpected(OllamaRuntimeError::cancelled()));
          return;
        }
        // Off the HTTP client's thread: hashing and unpacking take a while.
        steps->tasks->start([downloadPath, settings = std::move(settings), stop,
                             finish = std::move(finish)](const std::stop_token&) mutable {
          // The linked token is used, not the task's own, because it also carries the caller's
          // stop.
          const CancellationToken token = stop->token();
          Outcome outcome =
              installArchive(downloadPath, settings.installRoot, settings.target(),
                             settings.expectedSHA256, settings.tarPath, token, settings.rename);
          ::unlink(downloadPath.c_str());
          // Posted after the archive was deleted, so the completion never finds the download file
          // still there.
          finish(std::move(outcome));
        });
      },
      stop->token());
}

}  // namespace corvane
