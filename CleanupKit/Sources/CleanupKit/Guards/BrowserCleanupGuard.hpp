// Keeps destructive paths away from browser data while the browser that owns it, or one of its
// helpers, runs, and away from database files some process holds open. Each question is
// answered with nothing (proceed) or a built-in Chinese refusal text that the caller records as
// the item's failure detail. A probe that cannot tell refuses just as a running browser does.
// The guard is a value, safe to copy between threads; its probes run on the calling thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <CleanupKit/Guards/BrowserProcessRecognition.hpp>
#include <CleanupKit/Guards/CleanupProbeSettings.hpp>
#include <CleanupKit/Guards/CleanupProcessSnapshot.hpp>
#include <CleanupKit/Junk/BrowserBrand.hpp>
#include <PlatformKit/UserFolders.hpp>

namespace corvane {

class BrowserCleanupGuard {
 public:
  // Whether the browser or one of its helpers runs.
  using ProcessState = std::function<BrowserCleanupActivity(BrowserBrand)>;
  // Whether a process holds the file (with its database companions) or anything in the folder
  // open.
  using OpenFileState = std::function<BrowserCleanupActivity(const std::string&)>;

  struct Refusal {
    static constexpr std::string_view scriptCache = "浏览器扩展脚本状态需要保留，已阻止清理";
    static constexpr std::string_view openFiles = "浏览器数据仍有打开的文件或数据库；已保留";
    static constexpr std::string_view openFilesUnknown = "无法确认浏览器数据是否正在使用；已保留";
    // The brand's display name followed by " 或其辅助进程仍在运行；请退出后重新扫描".
    [[nodiscard]] static std::string running(BrowserBrand brand);
    // "无法确认 " + the brand's display name + " 的运行状态；已保留浏览器数据".
    [[nodiscard]] static std::string runningUnknown(BrowserBrand brand);
  };

  BrowserCleanupGuard(ProcessState processState, OpenFileState openFileState);

  // Asks the system afresh: every process question takes a process snapshot of its own, and
  // open files are probed live.
  [[nodiscard]] static BrowserCleanupGuard live(CleanupProbeSettings settings = {});
  // Answers process questions from `snapshot` (one capture for a whole scan); open files are
  // still probed live.
  [[nodiscard]] static BrowserCleanupGuard withCapturedProcessSnapshot(
      std::shared_ptr<CleanupProcessSnapshot> snapshot, CleanupProbeSettings settings = {});

  // The same guard, judging the home folder of `folders` by its own XDG cache and config folders
  // (the home's ".cache" and ".config" still count); any other home by its defaults. A browser
  // counts as running also while a profile lock link of that user names a running process
  // (BrowserProfileLocks), read afresh by a live guard and once per brand by a captured one.
  [[nodiscard]] BrowserCleanupGuard withUserFolders(UserFolders folders) const;

  [[nodiscard]] const ProcessState& processState() const { return processState_; }
  [[nodiscard]] const OpenFileState& openFileState() const { return openFileState_; }

  // May the path be moved now, as far as the browsers of `home` are concerned? In this order: a
  // service worker's script cache is refused wherever it lies; a path outside every browser's
  // data needs no probe; each affected browser must be idle; nothing at the path may be open
  // (the path as given); and each affected browser is asked again, so a browser started while
  // the open-file probe ran is still caught.
  [[nodiscard]] std::optional<std::string> blockingReason(std::string_view path,
                                                          std::string_view home) const;

  // The data folders of every browser of one user, prepared once to judge many paths.
  class DataRoots {
   public:
    // As `affectedBrowsers` for the user the roots were prepared for.
    [[nodiscard]] std::vector<BrowserBrand> affected(std::string_view path) const;

   private:
    friend class BrowserCleanupGuard;
    // Each brand, in brand order, with the distinct forms (standardised, and with links
    // resolved) of its roots.
    using Forms = std::vector<std::pair<BrowserBrand, std::vector<std::string>>>;
    explicit DataRoots(std::shared_ptr<const Forms> forms) : forms_(std::move(forms)) {}
    std::shared_ptr<const Forms> forms_;
  };

  // The browsers whose data folders overlap the path (one inside the other, or equal; "/" holds
  // everything), compared lexically and with links resolved, in brand order. Chrome and Edge
  // include their Linux folders ("google-chrome", "google-chrome-beta", "microsoft-edge") under
  // the home's ".config" and ".cache", as Chromium, Brave and Vivaldi have theirs ("chromium",
  // "BraveSoftware", "vivaldi"); Firefox has "mozilla" there and the home's ".mozilla",
  // ".var/app/org.mozilla.firefox" and "snap/firefox".
  [[nodiscard]] static std::vector<BrowserBrand> affectedBrowsers(std::string_view path,
                                                                  std::string_view home);
  // The same, the Linux folders also under the XDG config and cache folders of `folders`.
  [[nodiscard]] static std::vector<BrowserBrand> affectedBrowsers(std::string_view path,
                                                                  const UserFolders& folders);
  // The roots `affectedBrowsers` judges by for `folders`, resolved on disk now (or taken from
  // the calling thread's resolution memo).
  [[nodiscard]] static DataRoots dataRoots(const UserFolders& folders);

  // See BrowserProcessRecognition.
  [[nodiscard]] static bool isBrowserProcess(const BrowserProcessIdentity& identity,
                                             BrowserBrand brand) {
    return BrowserProcessRecognition::isBrowserProcess(identity, brand);
  }
  [[nodiscard]] static std::vector<std::string> sqliteFamily(std::string_view path) {
    return BrowserProcessRecognition::sqliteFamily(path);
  }

 private:
  [[nodiscard]] std::optional<std::string> processReason(
      const std::vector<BrowserBrand>& brands) const;
  // The folders by which `home` is judged.
  [[nodiscard]] UserFolders foldersFor(std::string_view home) const;

  ProcessState processState_;
  OpenFileState openFileState_;
  std::optional<UserFolders> userFolders_;
  // Where the lock links' processes are looked for, and whether their answers are kept.
  std::string procRoot_ = "/proc";
  bool remembersLocks_ = false;
};

}  // namespace corvane
