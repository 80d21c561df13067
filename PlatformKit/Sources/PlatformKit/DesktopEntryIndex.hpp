// Which desktop entry starts which program: an index from resolved program paths to the entries
// of the XDG application folders, so a running process can be recognised as an application.
// The index is built on first use and rebuilt only when the modification time of one of the
// folders it read (or the existence of a configured folder) changed.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <PlatformKit/DesktopEntry.hpp>
#include <PlatformKit/PlatformContext.hpp>

namespace corvane {

class DesktopEntryIndex {
 public:
  // `folders`: application folders, most important first (a desktop file id found in an earlier
  // folder hides the same id in later ones). `searchPath`: the folders where a program named
  // without a "/" is looked up, in order.
  DesktopEntryIndex(std::vector<std::string> folders, std::vector<std::string> searchPath);
  DesktopEntryIndex(const DesktopEntryIndex&) = delete;
  DesktopEntryIndex& operator=(const DesktopEntryIndex&) = delete;

  // The entry of type Application that starts `executable` (a path with links resolved). Where
  // several do, a visible entry comes before a NoDisplay or Hidden one, then the entry with the
  // fewest arguments besides its program, then the earlier folder and file name. Any thread.
  [[nodiscard]] std::optional<DesktopEntry> entryForExecutable(std::string_view executable) const;

  // A visible entry of type Application with the program it starts, as the Exec resolves on the
  // search path (links resolved); nothing for a launcher, an interpreter or a missing program.
  struct Application {
    DesktopEntry entry;
    std::optional<std::string> program;
    bool operator==(const Application&) const = default;
  };

  // Every visible entry of type Application, one per desktop file id (the earlier folder wins),
  // in folder order and then by file name. Any thread.
  [[nodiscard]] std::vector<Application> applications() const;

  // How many times the index was built so far. Any thread.
  [[nodiscard]] std::size_t buildCount() const;

  // The data folder's "applications", then "applications" in each entry of `dataDirs` (the
  // XDG_DATA_DIRS value; unset or empty means "/usr/local/share:/usr/share"), looked up under the
  // context's system root unless they lie in the home. Relative entries are ignored, as the XDG
  // rules say.
  [[nodiscard]] static std::vector<std::string> applicationFolders(
      const PlatformContext& context, std::optional<std::string_view> dataDirs);
  // The absolute entries of a PATH value, in order ("/usr/local/bin:/usr/bin:/bin" when unset).
  [[nodiscard]] static std::vector<std::string> searchFolders(std::optional<std::string_view> path);

  // The index of this process's own folders and PATH, created on first use.
  [[nodiscard]] static const std::shared_ptr<const DesktopEntryIndex>& shared();
  // The index of `context`'s folders (XDG_DATA_DIRS of this process) and this process's PATH:
  // `shared()` for the process's own context, else one kept per folder list, so that each keeps
  // its modification-time rule between calls.
  [[nodiscard]] static std::shared_ptr<const DesktopEntryIndex> forContext(
      const PlatformContext& context);

 private:
  struct Indexed {
    DesktopEntry entry;
    // Smaller first: hidden from menus, arguments besides the program, position in the folders.
    std::tuple<bool, std::size_t, std::size_t> rank;
  };
  // Each folder read and its modification time in nanoseconds (nothing: it could not be read).
  using FolderTimes = std::map<std::string, std::optional<long long>, std::less<>>;

  [[nodiscard]] FolderTimes currentTimes() const;  // mutex_ held
  void refreshIfChanged() const;                   // mutex_ held
  void rebuild() const;                            // mutex_ held
  [[nodiscard]] std::optional<std::string> resolvedProgram(const std::string& program) const;

  const std::vector<std::string> folders_;
  const std::vector<std::string> searchPath_;

  mutable std::mutex mutex_;
  mutable bool built_ = false;
  mutable std::size_t buildCount_ = 0;
  mutable FolderTimes times_;
  mutable std::map<std::string, Indexed, std::less<>> byProgram_;
  mutable std::vector<Application> applications_;
};

}  // namespace corvane
