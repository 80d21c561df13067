// The in-memory companion of a junk cleanup preview. Built in one pass over the preview's groups,
// it answers by item id or by path for the rest of the preview's life: where an item stands, which
// locations it names and under what identity a selection carries over a rescan, the item paths in
// folder-first order with their bytes (so no byte sum counts a folder and its contents twice), the
// identity every location had when the preview was built, and whether changed paths touch it.
//
// Paths are compared by their execution-unit key (PathReclaimDeduper::unitKey): a symbolic link
// stands for itself, keyed by its resolved folder and its own name, as the Trash moves it.
//
// A value: copies are independent, so a copy may go to a background thread. Never changed in
// place; the owner replaces it whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <CleanupKit/Execution/UninstallFileBoundary.hpp>
#include <CleanupKit/Model/CleanupCategory.hpp>
#include <CleanupKit/Model/CleanupCategoryGroup.hpp>
#include <CleanupKit/Model/CleanupRisk.hpp>
#include <PlatformKit/Cancellation.hpp>

namespace corvane {

class CleanupPreviewIndex {
 public:
  // Where an item stands in the prepared groups.
  struct Location {
    int group = 0;
    int item = 0;
    friend bool operator==(const Location&, const Location&) = default;
  };

  // What a selection is remembered by across scans, where item ids change: the same set of
  // locations in the same category at the same risk for the same application (two absent names
  // are equal, an absent and a present one differ).
  struct SelectionIdentity {
    std::set<std::string> paths;
    CleanupCategory category = CleanupCategory::userCache;
    CleanupRisk risk = CleanupRisk::safe;
    std::optional<std::string> appName;
    friend bool operator==(const SelectionIdentity&, const SelectionIdentity&) = default;
  };

  struct SelectionIdentityHash {
    std::size_t operator()(const SelectionIdentity& identity) const;
  };
  using SelectionIdentities = std::unordered_set<SelectionIdentity, SelectionIdentityHash>;

  // One item's primary location, for byte sums.
  struct Record {
    std::string id;
    // The item's key path; its extra paths are not recorded.
    std::string path;
    // `path` split at "/" without empty parts: "/" has none, "/a/b" has "a" and "b".
    std::vector<std::string> components;
    std::uint64_t bytes = 0;
    friend bool operator==(const Record&, const Record&) = default;
  };

  struct Prepared;

  // The index of no preview: nothing in it, a total of 0.
  CleanupPreviewIndex() = default;

  // Prepares scanned groups for publication and indexes them:
  // - When two items of different groups name the same location, the item of an orphans group
  //   wins, else the one of the earlier group; within a group the earlier item wins. Only item
  //   paths are compared here, not extra paths.
  // - A group left without items is dropped unless it is partial (the page shows that its
  //   category was not scanned completely).
  // - Every item comes back unselected, except a non-skip item whose identity is in `preserving`.
  // - Every location is snapshotted (a location that cannot be snapshotted is only checked for
  //   existence later).
  // Nothing when `cancellation` is requested before it is done. Reads the file system; run it off
  // the main thread.
  [[nodiscard]] static std::optional<Prepared> prepare(
      const std::vector<CleanupCategoryGroup>& groups, const SelectionIdentities& preserving,
      const CancellationToken& cancellation = {});

  // Whether any of `changedPaths` (already normalised) is, contains or lies inside a location of
  // the preview; "/" on either side touches everything. False for the empty index or set.
  [[nodiscard]] bool overlapsResources(const std::set<std::string>& changedPaths) const;

  // Whether every location is still the object it was when the index was built: snapshotted
  // locations must keep their folder and their folder's and their own identity; the others must
  // merely still exist (an error other than "no such file" counts as existing). False as soon
  // as `cancellation` is requested. Reads the file system; run it off the main thread.
  [[nodiscard]] bool hasUnchangedFilesystemTargets(
      const CancellationToken& cancellation = {}) const;
  // The same for the locations of the items named by `ids` alone; ids the index does not know
  // name no location. A folder whose contents changed still counts as unchanged.
  [[nodiscard]] bool hasUnchangedLocations(const std::vector<std::string>& ids,
                                           const CancellationToken& cancellation = {}) const;

  // Bytes of the items named by `ids`, walking the records in folder-first order so that an item
  // inside another counted item adds nothing.
  [[nodiscard]] std::uint64_t nonNestedBytes(const std::unordered_set<std::string>& ids) const;

  [[nodiscard]] const std::unordered_map<std::string, Location>& locations() const {
    return locations_;
  }
  // An item's key paths: its path, then its extra paths, first occurrence kept.
  [[nodiscard]] const std::unordered_map<std::string, std::vector<std::string>>& paths() const {
    return paths_;
  }
  [[nodiscard]] const std::unordered_map<std::string, SelectionIdentity>& identities() const {
    return identities_;
  }
  // One per item, in component order: a folder comes right before everything inside it
  // ("/a", "/a/b", "/a-b").
  [[nodiscard]] const std::vector<Record>& records() const { return records_; }
  // Keyed by key path; a location that could not be snapshotted has no entry.
  [[nodiscard]] const std::unordered_map<std::string, UninstallFileBoundary::Snapshot>&
  fileSnapshots() const {
    return fileSnapshots_;
  }
  // The preview's bytes with every nested item counted once.
  [[nodiscard]] std::uint64_t totalBytes() const { return totalBytes_; }

  friend bool operator==(const CleanupPreviewIndex&, const CleanupPreviewIndex&) = default;

 private:
  class Builder;

  [[nodiscard]] bool keyPathsUnchanged(const std::set<std::string>& keyPaths,
                                       const CancellationToken& cancellation) const;

  std::unordered_map<std::string, Location> locations_;
  std::unordered_map<std::string, std::vector<std::string>> paths_;
  std::unordered_map<std::string, SelectionIdentity> identities_;
  std::vector<Record> records_;
  std::unordered_map<std::string, UninstallFileBoundary::Snapshot> fileSnapshots_;
  std::uint64_t totalBytes_ = 0;
};

// Groups ready to publish and the index built for exactly those groups.
struct CleanupPreviewIndex::Prepared {
  std::vector<CleanupCategoryGroup> groups;
  CleanupPreviewIndex index;
};

}  // namespace corvane
