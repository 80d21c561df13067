/*
 * Runs one update check at a time, from feed to relaunch, as a chain of callbacks: fetchFeed(),
 * offer(), download(), prepare() and install(), with fail() and end() closing it early. A Session
 * carries the state between steps, and its cancelled flag stops queued steps after end(). Network
 * and worker results are posted to the main queue, where the session is changed and the controller
 * is called. The shared alive_ flag, cleared by the destructor, keeps late callbacks from touching
 * a destroyed driver. An information-only check stops after the feed.
 */
#include "Services/Update/LinuxUpdateDriver.hpp"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

#include <sys/stat.h>

#include <PlatformKit/PlatformContext.hpp>
#include <PlatformKit/Text.hpp>
#include <PlatformKit/UUID.hpp>
#include <PlatformKit/UniqueFd.hpp>

#include "Foundation/Localization/L10n.hpp"
#include "Services/Update/AppUpdateController.hpp"
#include "Services/Update/UpdateArchiveExtractor.hpp"
#include "Services/Update/UpdateArchiveVersion.hpp"
#include "Services/Update/UpdateInstaller.hpp"
#include "Services/Update/UpdateSignature.hpp"
#include "Services/Update/UpdateURLPolicy.hpp"

namespace corvane {
namespace {

// 4 MiB, that is 4 * 1,048,576 = 4,194,304 bytes, given to the client as the body limit for the
// feed.
constexpr std::uint64_t maximumFeedBytes = 4ull << 20;

// The middle field stays empty because a reason belongs only to the "no update" result built by
// noUpdateError().
UpdateError failure(std::string_view key) {
  return {UpdateError::failure, std::nullopt, Localizer::shared().string(key)};
}

// The private download folder, made when missing: a real folder of the user's own, mode 0700.
bool preparePrivateFolder(const std::string& path) {
  std::error_code error;
  // The error is not looked at, since the lstat() below decides whether a usable folder is there.
  std::filesystem::create_directories(path, error);
  struct stat status {};
  // lstat() does not follow a link at the end of the path, so a link to a folder fails the S_ISDIR
  // test.
  if (::lstat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) ||
      status.st_uid != ::getuid()) {
    return false;
  }
  // A folder that existed before keeps its old mode through create_directories(), so the mode is
  // set here in either case.
  return ::chmod(path.c_str(), 0700) == 0;
}

// Serves both the archive file and the staging tree. An empty path means there is nothing to
// remove, and a path that is already gone is no error.
void removeQuietly(const std::string& path) {
  if (!path.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
}

}  // namespace

// State of one check, shared by its callbacks. The archive and staging paths name what end() must
// delete, and an empty one means nothing is held. Callbacks own the session through shared_ptr, so
// a late one can still read the cancelled flag after session_ has been reset or points to a newer
// check.
struct LinuxUpdateDriver::Session {
  UpdateCheckKind kind = UpdateCheckKind::userInitiated;
  bool cancelled = false;
  HttpTask task;
  std::string archive;
  std::string staging;
};

LinuxUpdateDriver::LinuxUpdateDriver(AppUpdateController& delegate, Settings settings)
    : delegate_(delegate), settings_(std::move(settings)), client_(settings_.http) {}

// The flag is cleared first, so a callback that runs later finds it false or its weak pointer
// expired, and returns before using the driver.
LinuxUpdateDriver::~LinuxUpdateDriver() {
  *alive_ = false;
  if (session_) {
    session_->cancelled = true;
    session_->task.cancel();
  }
}

// Later steps use mainQueue without testing it for null and rely on this check.
Expected<std::unique_ptr<UpdateDriver>, UpdateError> LinuxUpdateDriver::make(
    AppUpdateController& delegate, Settings settings) {
  if (settings.feedURL.empty() || settings.publicKeyHex.empty() || !settings.mainQueue) {
    return Unexpected(failure(textKey("update.error.not_configured")));
  }
  return std::unique_ptr<UpdateDriver>(
      std::make_unique<LinuxUpdateDriver>(delegate, std::move(settings)));
}

// Reports whether a newer item exists without offering it. A busy driver or a refusal by the
// controller is returned at once and no session is made; otherwise the return only says that the
// check has started, and the outcome arrives through didFinishUpdateCycle().
UpdateStatus LinuxUpdateDriver::checkForUpdateInformation() {
  if (session_) {
    return Unexpected(failure(textKey("update.error.busy")));
  }
  if (auto allowed = delegate_.mayPerformUpdateCheck(UpdateCheckKind::informationOnly); !allowed) {
    return allowed;
  }
  auto session = std::make_shared<Session>();
  session->kind = UpdateCheckKind::informationOnly;
  session_ = session;
  fetchFeed(session, [this, session](Expected<std::vector<AppcastItem>, UpdateError> items) {
    // The session ends before the controller hears the result, so sessionInProgress() is already
    // false during the calls below.
    end(session);
    if (!items) {
      delegate_.didFinishUpdateCycle(UpdateCheckKind::informationOnly, items.error());
      return;
    }
    if (auto found = Appcast::newest(*items, settings_.currentVersion)) {
      delegate_.didFindValidUpdate(found->item);
      delegate_.didFinishUpdateCycle(UpdateCheckKind::informationOnly, std::nullopt);
    } else {
      delegate_.didFinishUpdateCycle(UpdateCheckKind::informationOnly, noUpdateError(*items));
    }
  });
  return {};
}

// Starts the check that can lead to an installation. The session stays open across the
// controller's answers, and until end() runs another check is turned away as busy.
UpdateStatus LinuxUpdateDriver::checkForUpdates() {
  if (session_) {
    return Unexpected(failure(textKey("update.error.busy")));
  }
  if (auto allowed = delegate_.mayPerformUpdateCheck(UpdateCheckKind::userInitiated); !allowed) {
    return allowed;
  }
  auto session = std::make_shared<Session>();
  session_ = session;
  std::weak_ptr<bool> alive = alive_;
  // The controller receives this callback to stop the check. It tests the flag first because the
  // callback can outlive the driver.
  delegate_.userInitiatedCheckStarted([this, alive, session] {
    if (alive.lock() && *alive.lock()) {
      end(session);
    }
  });
  fetchFeed(session, [this, session](Expected<std::vector<AppcastItem>, UpdateError> items) {
    if (!items) {
      fail(session, textKey("update.error.feed"));
      return;
    }
    if (auto found = Appcast::newest(*items, settings_.currentVersion)) {
      offer(session, std::move(*found));
    } else {
      // The session is not ended here but when the controller runs this callback.
      delegate_.updateNotFound(noUpdateError(*items), [this, session] { end(session); });
    }
  });
  return {};
}

// Gives onNewerThanLatest only when the feed has items and the running version is above each of
// them: 2.1 against 2.0 and 1.9. If the feed also lists 2.1, or is empty, the reason is
// onLatestVersion.
UpdateError LinuxUpdateDriver::noUpdateError(const std::vector<AppcastItem>& items) const {
  bool newerThanLatest = !items.empty();
  for (const AppcastItem& item : items) {
    if (Appcast::compareVersions(settings_.currentVersion, item.item.version) <= 0) {
      newerThanLatest = false;
    }
  }
  const auto reason =
      newerThanLatest ? NoUpdateReason::onNewerThanLatest : NoUpdateReason::onLatestVersion;
  return {UpdateError::noUpdateFound, static_cast<int>(reason),
          Localizer::shared().string("update.error.up_to_date")};
}

// Hands the outcome to the done callback on the main queue, at most once. If the driver is gone or
// the session has been cancelled by then, the callback is not run at all.
void LinuxUpdateDriver::fetchFeed(
    std::shared_ptr<Session> session,
    std::function<void(Expected<std::vector<AppcastItem>, UpdateError>)> done) {
  if (!Text::lowercased(settings_.feedURL).starts_with("https://")) {
    // Goes through the queue like a network result, so callers have one way of delivery to deal
    // with.
    settings_.mainQueue->post([done] { done(Unexpected(failure(textKey("update.error.feed")))); });
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  MainQueue* queue = settings_.mainQueue;
  // With redirects off, the https test above holds for the address that is actually read.
  session->task = client_.send(
      {.url = settings_.feedURL, .followRedirects = false, .maximumBodyBytes = maximumFeedBytes},
      [alive, queue, session, done](Result<HttpResponse> response) {
        queue->post([alive, session, done, response = std::move(response)] {
          const auto living = alive.lock();
          // Tested inside the posted work, not in the network callback, because end() sets the
          // cancelled flag on the main thread and may do so while this waits in the queue.
          if (!living || !*living || session->cancelled) {
            return;
          }
          if (!response || response->statusCode != 200) {
            done(Unexpected(failure(textKey("update.error.feed"))));
            return;
          }
          auto items = Appcast::parse(response->body);
          if (!items) {
            done(Unexpected(failure(textKey("update.error.feed"))));
            return;
          }
          done(std::move(*items));
        });
      });
}

void LinuxUpdateDriver::offer(std::shared_ptr<Session> session, AppcastItem item) {
  // A separate copy, because the item is moved into the callback within the same call and the
  // order in which arguments are evaluated is not fixed.
  const UpdateItem offered = item.item;
  std::weak_ptr<bool> alive = alive_;
  delegate_.updateFound(offered, UpdateItemStage::notDownloaded,
                        [this, alive, session, item = std::move(item)](UpdateChoice choice) {
                          const auto living = alive.lock();
                          if (!living || !*living || session->cancelled) {
                            return;
                          }
                          if (choice == UpdateChoice::install) {
                            // The download starts from the queue, not from within the controller's
                            // call. The driver may go or the session may end in between, so both
                            // are tested again.
                            settings_.mainQueue->post([this, alive, session, item] {
                              const auto stillLiving = alive.lock();
                              if (stillLiving && *stillLiving && !session->cancelled) {
                                download(session, item);
                              }
                            });
                          } else {
                            end(session);
                          }
                        });
}

// Refuses what can be refused before a byte is fetched, then creates the file and starts the
// request. Chunks are written as they arrive, and the final response hands the finished file to
// prepare().
void LinuxUpdateDriver::download(std::shared_ptr<Session> session, AppcastItem item) {
  const std::string url = item.item.archiveURL.value_or("");
  if (!UpdateURLPolicy::isOfficialUpdateURL(url, settings_.officialHost)) {
    fail(session, textKey("update.error.download"));
    return;
  }
  // The query and fragment are cut off first, so "App.DMG?x=1" is tested as "app.dmg". Without
  // either, the whole address is kept.
  const std::string lowered = Text::lowercased(url.substr(0, url.find_first_of("?#")));
  if (lowered.ends_with(".dmg")) {
    fail(session, textKey("update.error.disk_image"));
    return;
  }
  // The announced length becomes the request's body limit below, so an unknown length of 0 cannot
  // be used. The upper bound is 512 * 1,048,576 = 536,870,912 bytes.
  if (item.length == 0 || item.length > maximumArchiveBytes) {
    fail(session, textKey("update.error.download"));
    return;
  }
  if (!preparePrivateFolder(settings_.downloadFolder)) {
    fail(session, textKey("update.error.download"));
    return;
  }
  // The file's name is ours, never the network's.
  session->archive = settings_.downloadFolder + "/update-" + UUID().uuidString() + ".zip";
  // O_EXCL makes the open fail if the name already exists, so the download starts in a new file.
  // The descriptor is shared because both the chunk callback and the response callback need it.
  auto output = std::make_shared<UniqueFd>(
      ::open(session->archive.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!*output) {
    // No file was made, so the name is dropped and end() has nothing to delete.
    session->archive.clear();
    fail(session, textKey("update.error.download"));
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  delegate_.downloadInitiated([this, alive, session] {
    const auto living = alive.lock();
    if (living && *living) {
      end(session);
    }
  });
  delegate_.expectedContentLength(item.length);
  MainQueue* queue = settings_.mainQueue;
  AppUpdateController* delegate = &delegate_;
  // Passes on the size of one chunk, not a running total.
  const auto report = [alive, queue, session, delegate](std::uint64_t bytes) {
    queue->post([alive, session, delegate, bytes] {
      const auto living = alive.lock();
      if (living && *living && !session->cancelled) {
        delegate->dataReceived(bytes);
      }
    });
  };
  HttpRequest request{.url = url,
                      .followRedirects = false,
                      .maximumBodyBytes = item.length,
                      .onBodyChunk = [output, report](std::string_view chunk) {
                        // write() may take fewer bytes than asked, so the loop goes on from where
                        // it stopped. Returning false tells the client that the chunk could not be
                        // stored.
                        for (std::size_t done = 0; done < chunk.size();) {
                          const ssize_t put =
                              ::write(output->get(), chunk.data() + done, chunk.size() - done);
                          if (put <= 0) {
                            return false;
                          }
                          done += static_cast<std::size_t>(put);
                        }
                        report(chunk.size());
                        return true;
                      }};
  // A large archive on a slow line may take long, so only silence is limited, to 60 seconds.
  request.withoutTotalTimeout = true;
  request.idleTimeout = std::chrono::seconds(60);
  session->task = client_.send(std::move(request), [this, alive, queue, session, output,
                                                    item](Result<HttpResponse> response) {
    // The file is closed before the next step is queued, so the verification does not read it
    // while it is still open for writing.
    output->reset();
    const bool ok = response && response->statusCode == 200;
    queue->post([this, alive, session, item, ok] {
      const auto living = alive.lock();
      if (!living || !*living || session->cancelled) {
        return;
      }
      if (!ok) {
        fail(session, textKey("update.error.download"));
        return;
      }
      prepare(session, item, session->archive);
    });
  });
}

// Verifies, unpacks and checks the version on the worker, stopping at the first failure. The
// worker uses its own copies of the settings and the archive path, since end() empties the
// session's paths on the main thread. Whatever touches the session or the controller goes through
// onMain, which drops the work once the driver is gone or the session has ended.
void LinuxUpdateDriver::prepare(std::shared_ptr<Session> session, AppcastItem item,
                                std::string archive) {
  std::weak_ptr<bool> alive = alive_;
  MainQueue* queue = settings_.mainQueue;
  AppUpdateController* delegate = &delegate_;
  const Settings settings = settings_;
  const auto onMain = [alive, queue, session](std::function<void()> work) {
    queue->post([alive, session, work = std::move(work)] {
      const auto living = alive.lock();
      if (living && *living && !session->cancelled) {
        work();
      }
    });
  };
  worker_.post([this, onMain, delegate, session, item, archive, settings] {
    // Nothing downloaded is unpacked before its signature holds.
    if (!UpdateSignature::verifyFile(archive, settings.publicKeyHex, item.signature)) {
      onMain([this, session] { fail(session, textKey("update.error.signature")); });
      return;
    }
    const auto folder = UpdateInstaller::installFolder(settings.executablePath);
    if (!folder) {
      onMain([this, session] { fail(session, textKey("update.error.install_location")); });
      return;
    }
    auto staging = UpdateInstaller::makeStagingFolder(*folder);
    if (!staging) {
      onMain([this, session] { fail(session, textKey("update.error.install")); });
      return;
    }
    // Queued before unpacking starts, so that an end() during the extraction finds the staging
    // path and can remove it.
    onMain([delegate, session, path = *staging] {
      session->staging = path;
      delegate->extractionStarted();
    });
    const auto extracted =
        UpdateArchiveExtractor::extract(archive, *staging, [onMain, delegate](double fraction) {
          onMain([delegate, fraction] { delegate->extractionProgress(fraction); });
        });
    // The archive is not needed again, whether or not unpacking worked. The session still holds
    // its path, but removing it a second time in end() does nothing.
    removeQuietly(archive);
    if (!extracted) {
      removeQuietly(*staging);
      onMain([this, session] { fail(session, textKey("update.error.archive")); });
      return;
    }
    // The feed's version is not signed; the one inside the archive is.
    if (!UpdateArchiveVersion::mayReplace(*staging, item.item.version, settings.currentVersion)) {
      removeQuietly(*staging);
      onMain([this, session] { fail(session, textKey("update.error.version")); });
      return;
    }
    onMain([this, session, folder = *folder, staging = *staging] {
      session->staging = staging;
      std::weak_ptr<bool> alive = alive_;
      delegate_.readyToInstallAndRelaunch(
          [this, alive, session, folder, staging](UpdateChoice choice) {
            const auto living = alive.lock();
            if (!living || !*living || session->cancelled) {
              return;
            }
            // Any other answer ends the session, which also deletes the unpacked files.
            if (choice == UpdateChoice::install) {
              install(session, folder, staging);
            } else {
              end(session);
            }
          });
    });
  });
}

// Swaps the folders on the worker and finishes on the main thread. Unlike the earlier steps, the
// final callback tests only the alive flag, so the result of the swap is still reported if the
// session was cancelled meanwhile.
void LinuxUpdateDriver::install(std::shared_ptr<Session> session, std::string installFolder,
                                std::string staging) {
  delegate_.installingUpdate();
  std::weak_ptr<bool> alive = alive_;
  MainQueue* queue = settings_.mainQueue;
  worker_.post([this, alive, queue, session, installFolder, staging] {
    const auto replaced = UpdateInstaller::replace(installFolder, staging);
    queue->post([this, alive, session, installFolder, ok = replaced.hasValue()] {
      const auto living = alive.lock();
      if (!living || !*living) {
        return;
      }
      // Takes the path away from the session, so the end() that follows, directly or through
      // fail(), leaves that folder alone.
      session->staging.clear();
      if (!ok) {
        fail(session, textKey("update.error.install"));
        return;
      }
      const std::string program = installFolder + "/" + UpdateInstaller::programPath;
      // Copied to a local, like the program path, so that nothing after the controller's last call
      // reads a member of the driver.
      const auto relaunch = settings_.relaunch;
      end(session);
      delegate_.updateInstalledAndRelaunched({});
      if (relaunch) {
        relaunch(program);
      }
    });
  });
}

// Reports the error but leaves the session and its files in place until the controller runs the
// callback, which then calls end(). Callers must return right after this, as it does not stop
// them.
void LinuxUpdateDriver::fail(const std::shared_ptr<Session>& session, std::string_view key) {
  const UpdateError error = failure(key);
  std::weak_ptr<bool> alive = alive_;
  delegate_.updaterError(error, [this, alive, session] {
    const auto living = alive.lock();
    if (living && *living) {
      end(session);
    }
  });
}

// May be called more than once for a session: the paths are emptied as they are taken, so a second
// call deletes nothing.
void LinuxUpdateDriver::end(const std::shared_ptr<Session>& session) {
  // Set before the request is cancelled, so work queued by that cancellation already finds the
  // flag.
  session->cancelled = true;
  session->task.cancel();
  removeQuietly(std::exchange(session->archive, {}));
  removeQuietly(std::exchange(session->staging, {}));
  // A late callback of an old session must not clear a newer check.
  if (session_ == session) {
    session_.reset();
  }
}

}  // namespace corvane
