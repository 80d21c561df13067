// Keeps the public address history between runs in "ip-public-history.json" in the product folder
// (data folder, else the temporary folder; the folder is created 0700, the file written 0600),
// trimmed to 30 calendar days, 200 entries and 500 cached locations.
//
// Saves and loads run one at a time on the store's own serial executor. Every snapshot carries a
// sequence number that its producer takes from the store (takeSequence) together with it, under
// the lock that guards what it snapshots; a save whose number is not above the last one written
// is dropped, so an older snapshot that reaches the executor late never overwrites a newer one (a
// cleared history or a lookup switched off stays cleared).
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <MonitorKit/Network/IPHistoryEntry.hpp>
#include <PlatformKit/PlatformContext.hpp>
#include <PlatformKit/SerialExecutor.hpp>

namespace corvane {

class IPPublicHistoryStore {
 public:
  static constexpr std::string_view fileName = "ip-public-history.json";
  static constexpr int keptDays = 30;
  static constexpr std::size_t entryLimit = 200;
  static constexpr std::size_t geoCacheLimit = 500;

  // The folders and the clock (for the 30-day cut-off) come from `context`.
  explicit IPPublicHistoryStore(PlatformContext context);
  IPPublicHistoryStore(const IPPublicHistoryStore&) = delete;
  IPPublicHistoryStore& operator=(const IPPublicHistoryStore&) = delete;
  // Writes what is still queued first.
  ~IPPublicHistoryStore();

  // The file's path; creates the product folder (0700) when missing, ignoring a failure.
  [[nodiscard]] std::string fileURL() const;

  // Entries dated at or after the cut-off (30 calendar days before `now`), newest first (equal
  // dates keep their order), at most 200.
  [[nodiscard]] static std::vector<IPHistoryEntry> prune(std::vector<IPHistoryEntry> entries,
                                                         Clock::WallTime now);
  // Cache entries updated at or after the cut-off; above 500, the 500 most recently updated.
  [[nodiscard]] static std::map<std::string, IPGeoCacheEntry> pruneGeo(
      std::map<std::string, IPGeoCacheEntry> cache, Clock::WallTime now);

  // The stored record, pruned, after every save queued before this call; the empty record when
  // the file is missing, unreadable or malformed (the file is left as it is). Blocks.
  [[nodiscard]] IPPublicHistoryDisk load();

  // The number of the next snapshot, above every number handed out before. Any thread.
  [[nodiscard]] std::uint64_t takeSequence() { return ++sequence_; }

  // Queues writing `record` (pruned) atomically unless a snapshot with a higher `sequence` was
  // written already; returns at once. Failures are silent: the caller's state in memory is what
  // counts.
  void save(IPPublicHistoryDisk record, std::uint64_t sequence);

  // Blocks until every save queued before this call has been written or dropped.
  void waitUntilSaved();

 private:
  void write(IPPublicHistoryDisk record, std::uint64_t sequence);

  const PlatformContext context_;
  std::atomic<std::uint64_t> sequence_ = 0;
  std::uint64_t lastWrittenSequence_ = 0;      // executor only
  SerialExecutor executor_{"corvane.iphist"};  // last, so it drains before the rest goes
};

}  // namespace corvane
