/*
 * Loads, trims and saves the address history through one serial executor. Loading and writing
 * apply the same two pruning steps, so the limits hold both for what callers receive and for what
 * is stored. Saving returns at once, while loading and waiting block on a task queued behind the
 * earlier saves.
 */
#include <algorithm>

#include <MonitorKit/Network/Detail/IPPublicHistoryJson.hpp>
#include <MonitorKit/Network/IPPublicHistoryStore.hpp>
#include <MonitorKit/Sampling/MonitorTime.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane {

IPPublicHistoryStore::IPPublicHistoryStore(PlatformContext context)
    : context_(std::move(context)) {}

IPPublicHistoryStore::~IPPublicHistoryStore() = default;

std::string IPPublicHistoryStore::fileURL() const {
  const std::string base =
      context_.dataHome.empty() ? context_.temporaryDirectory : context_.dataHome;
  const std::string folder =
      Path::appendingComponent(base, std::string(PlatformContext::productFolderName));
  (void)FileSystem::createDirectories(folder, 0700);
  return Path::appendingComponent(folder, std::string(fileName));
}

std::vector<IPHistoryEntry> IPPublicHistoryStore::prune(std::vector<IPHistoryEntry> entries,
                                                        Clock::WallTime now) {
  // Without a cut-off nothing is dropped for its age, and only the count limit applies.
  if (const auto cutoff = calendarDaysBefore(now, keptDays)) {
    std::erase_if(entries, [&](const IPHistoryEntry& entry) { return entry.date < *cutoff; });
  }
  // Sorting comes before the cut to size, so the entries cut off are the oldest: of 203 entries,
  // the 3 oldest go.
  std::stable_sort(
      entries.begin(), entries.end(),
      [](const IPHistoryEntry& a, const IPHistoryEntry& b) { return a.date > b.date; });
  if (entries.size() > entryLimit) {
    entries.resize(entryLimit);
  }
  return entries;
}

std::map<std::string, IPGeoCacheEntry> IPPublicHistoryStore::pruneGeo(
    std::map<std::string, IPGeoCacheEntry> cache, Clock::WallTime now) {
  if (const auto cutoff = calendarDaysBefore(now, keptDays)) {
    std::erase_if(cache, [&](const auto& item) { return item.second.updatedAt < *cutoff; });
  }
  if (cache.size() <= geoCacheLimit) {
    return cache;
  }
  // The map is ordered by address, so its items are copied to a vector to be ranked by time.
  std::vector<std::pair<std::string, IPGeoCacheEntry>> newest(cache.begin(), cache.end());
  std::stable_sort(newest.begin(), newest.end(), [](const auto& a, const auto& b) {
    return a.second.updatedAt > b.second.updatedAt;
  });
  newest.resize(geoCacheLimit);
  return {newest.begin(), newest.end()};
}

IPPublicHistoryDisk IPPublicHistoryStore::load() {
  // Waits for a task on the same serial executor, so calling this from one of its tasks would
  // block forever.
  return executor_
      .submit([this] {
        Result<std::string> bytes = FileSystem::readFile(fileURL());
        std::optional<IPPublicHistoryDisk> record =
            bytes ? Detail::decodeIPPublicHistory(*bytes) : std::nullopt;
        if (!record) {
          return IPPublicHistoryDisk::empty();
        }
        const Clock::WallTime now = context_.clock->now();
        // Trims only the returned record; the file keeps its old content until the next save.
        record->entries = prune(std::move(record->entries), now);
        record->geoCache = pruneGeo(std::move(record->geoCache), now);
        return *std::move(record);
      })
      .get();
}

void IPPublicHistoryStore::save(IPPublicHistoryDisk record, std::uint64_t sequence) {
  executor_.post([this, record = std::move(record), sequence]() mutable {
    write(std::move(record), sequence);
  });
}

void IPPublicHistoryStore::waitUntilSaved() {
  // An empty task is enough: it runs only after everything queued earlier.
  executor_.submit([] {}).get();
}

void IPPublicHistoryStore::write(IPPublicHistoryDisk record, std::uint64_t sequence) {
  // Numbers start at 1, so the first snapshot passes the initial 0. If 5 was written and 4 arrives
  // late, 4 is dropped.
  if (sequence <= lastWrittenSequence_) {
    return;
  }
  // Recorded before the write, so a failed write still uses up its number.
  lastWrittenSequence_ = sequence;
  const Clock::WallTime now = context_.clock->now();
  record.entries = prune(std::move(record.entries), now);
  record.geoCache = pruneGeo(std::move(record.geoCache), now);
  (void)FileSystem::writeAtomically(fileURL(), Detail::encodeIPPublicHistory(record), 0600);
}

}  // namespace corvane
