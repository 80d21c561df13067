/*
 * Exercises the store that keeps the history of public IP addresses and a cache of their locations
 * in one JSON file. Pruning is tested as pure functions first, then whole records go through
 * save() and load() in a temporary home folder. Saves carry a sequence number that decides which
 * snapshot survives, and they finish in the background, so a test that inspects the file itself
 * has to call waitUntilSaved() first. Loading is all or nothing: a file that breaks the expected
 * shape gives the empty record.
 */
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <MonitorKit/Network/IPPublicHistoryStore.hpp>
#include <MonitorKit/Sampling/MonitorTime.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane {
namespace {

using namespace std::chrono_literals;
using std::chrono::hours;

constexpr auto day = hours(24);

class IPPublicHistoryStoreTests : public ::testing::Test {
 protected:
  testing::TemporaryDirectory root;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  // This initialiser runs during construction and uses root and clock, so both have to be declared
  // above it. The context shares the fixture's clock, so the store and the helpers below measure
  // ages from the same moment.
  PlatformContext context = [this] {
    PlatformContext built = PlatformContext::forHome(root / "home", {}, root.makeFolder("tmp"));
    built.clock = clock;
    return built;
  }();
  std::string file = root / "home/.local/share/Corvane/ip-public-history.json";

  // Ages count back from the fixture's clock, which these tests do not advance, so an entry keeps
  // its exact age for the whole test.
  IPHistoryEntry entry(Clock::Duration age, std::string to = "203.0.113.9") const {
    return IPHistoryEntry{.id = UUID(), .date = clock->now() - age, .to = std::move(to)};
  }
  IPGeoCacheEntry located(Clock::Duration age, std::string city = "Tokyo") const {
    return IPGeoCacheEntry{.city = std::move(city), .updatedAt = clock->now() - age};
  }
};

TEST_F(IPPublicHistoryStoreTests, PruningKeepsThirtyDaysNewestFirstAndAtMostTwoHundred) {
  const auto kept = IPPublicHistoryStore::prune(
      {entry(31 * day, "old"), entry(29 * day, "recent"), entry(1h, "new")}, clock->now());
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].to, "new");
  EXPECT_EQ(kept[1].to, "recent");

  // Entry number n is 251 - n minutes old, so all are recent and only the limit on the count
  // applies. The two ties, one minute old, come first and keep their input order, which needs a
  // stable sort. They leave 198 places, filled by 249 down to 52.
  std::vector<IPHistoryEntry> many;
  for (int index = 0; index < 250; ++index) {
    many.push_back(entry(std::chrono::minutes(251 - index), std::to_string(index)));
  }
  many.push_back(entry(std::chrono::minutes(1), "tie-first"));
  many.push_back(entry(std::chrono::minutes(1), "tie-second"));
  const auto newest = IPPublicHistoryStore::prune(many, clock->now());
  ASSERT_EQ(newest.size(), 200u);
  EXPECT_EQ(newest[0].to, "tie-first");
  EXPECT_EQ(newest[1].to, "tie-second");
  EXPECT_EQ(newest[2].to, "249");
  EXPECT_EQ(newest[199].to, "52");
}

TEST_F(IPPublicHistoryStoreTests, PruningTheCacheKeepsTheFiveHundredMostRecentlyUpdated) {
  // Entry number n was updated 600 - n minutes ago, so the 500 newest are 100 to 599 and number 99
  // is the first to go.
  std::map<std::string, IPGeoCacheEntry> cache;
  for (int index = 0; index < 600; ++index) {
    cache.emplace("10.0.0." + std::to_string(index), located(std::chrono::minutes(600 - index)));
  }
  const auto pruned = IPPublicHistoryStore::pruneGeo(cache, clock->now());
  ASSERT_EQ(pruned.size(), 500u);
  EXPECT_FALSE(pruned.contains("10.0.0.99"));
  EXPECT_TRUE(pruned.contains("10.0.0.100"));

  // With 501 entries, the added one is both past the age limit and the oldest, so it alone must go
  // and the others must come back unchanged.
  std::map<std::string, IPGeoCacheEntry> exactly(pruned);
  exactly.emplace("stale", located(31 * day));
  EXPECT_EQ(IPPublicHistoryStore::pruneGeo(exactly, clock->now()), pruned);
}

TEST_F(IPPublicHistoryStoreTests, SavesPrivatelyAndLoadsBackWhatItSaved) {
  IPPublicHistoryStore store(context);
  EXPECT_EQ(store.load(), IPPublicHistoryDisk::empty()) << "no file yet";

  // The record mixes fresh and outdated data: one entry is 40 days old and one cached location 45
  // days. The network name holds a lone 0xE9 byte, which is not valid UTF-8 and could not be
  // written to JSON as it is.
  IPPublicHistoryDisk record{
      .confirmedPublicIP = "2001:db8::1",
      .confirmedSince = clock->now() - 2h,
      .currentCity = "Tokyo",
      .currentCountryCode = "jp",
      .entries = {IPHistoryEntry::make({.id = UUID(),
                                        .date = clock->now() - 2h,
                                        .to = "2001:db8::1",
                                        .note = "first_confirm",
                                        .country = "Japan",
                                        .interfaceName = "wlan0",
                                        .localIPv4 = "192.168.1.20",
                                        .ssid = std::string("caf\xe9")}),
                  entry(40 * day)},
      .geoCache = {{"2001:db8::1", located(1h)}, {"198.51.100.7", located(45 * day)}},
  };
  store.save(record, 1);
  // Without this wait, the file might not exist yet when stat() looks for it.
  store.waitUntilSaved();

  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat((root / "home/.local/share/Corvane").c_str(), &info), 0);
  // The mask strips the file type bits from the mode. The folder is closed to other users as well,
  // not just the file.
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  const IPPublicHistoryDisk loaded = store.load();
  EXPECT_EQ(loaded.confirmedPublicIP, record.confirmedPublicIP);
  EXPECT_EQ(loaded.currentCountryCode, "jp") << "stored values are not normalised on reading";
  ASSERT_EQ(loaded.entries.size(), 1u) << "the 40-day-old entry is pruned";
  EXPECT_EQ(loaded.entries[0].countryCode, "JP") << "make() found the code of the name";
  EXPECT_EQ(loaded.entries[0].ssid, "caf\uFFFD") << "bad bytes replaced, the record still saved";
  EXPECT_EQ(loaded.entries[0].id, record.entries[0].id);
  // Dates are stored as seconds in floating point, so a round trip may lose the last fraction; a
  // millisecond of difference is allowed.
  EXPECT_NEAR(secondsSinceReferenceDate(loaded.entries[0].date),
              secondsSinceReferenceDate(record.entries[0].date), 1e-3);
  EXPECT_EQ(loaded.geoCache.size(), 1u);
  EXPECT_EQ(loaded.geoCache.at("2001:db8::1").city, "Tokyo");
}

TEST_F(IPPublicHistoryStoreTests, TheEmptyRecordHoldsOnlyEntriesAndCache) {
  IPPublicHistoryStore store(context);
  store.save(IPPublicHistoryDisk::empty(), 1);
  store.waitUntilSaved();
  // Comparing the raw text shows that unset fields are left out instead of being written as null,
  // while the two containers are written even when empty.
  EXPECT_EQ(FileSystem::readFile(file).value(), R"({"entries":[],"geoCache":{}})");
}

TEST_F(IPPublicHistoryStoreTests, AnOlderSnapshotNeverOverwritesANewerOne) {
  IPPublicHistoryStore store(context);
  IPPublicHistoryDisk full{.confirmedPublicIP = "203.0.113.9", .entries = {entry(1h)}};

  // The lookup was switched off (snapshot 2) while a location result (snapshot 1) was on its way.
  store.save(IPPublicHistoryDisk::empty(), 2);
  // The late snapshot has the lower number, so it must be dropped although it arrives last.
  // Otherwise the address would return to disk after the record had been cleared.
  store.save(full, 1);
  EXPECT_EQ(store.load(), IPPublicHistoryDisk::empty());

  // Many producers racing: whatever the arrival order, the highest number wins.
  std::vector<std::thread> producers;
  // Numbering goes on from 3 because 2 has already been accepted by this store. Each thread copies
  // its own number, since the loop variable changes while the threads run.
  for (std::uint64_t sequence = 3; sequence <= 40; ++sequence) {
    producers.emplace_back([&, sequence] {
      IPPublicHistoryDisk numbered{.confirmedPublicIP = std::to_string(sequence)};
      store.save(numbered, sequence);
    });
  }
  for (auto& producer : producers) {
    producer.join();
  }
  // There is no waitUntilSaved() before this, so load() itself has to reflect the saves that were
  // accepted before it.
  EXPECT_EQ(store.load().confirmedPublicIP, "40");
}

TEST_F(IPPublicHistoryStoreTests, AnythingMalformedLoadsAsTheEmptyRecordAndStays) {
  const std::string id = "e621e1f8-c36c-495a-93fc-0c247a3e6e5f";
  // The date is the clock's present moment, so the entry cannot fall to the 30-day limit. A null
  // address has to read as an absent one.
  const std::string good =
      R"({"confirmedPublicIP":"203.0.113.9","extra":[1,2],"entries":[{"id":")" + id +
      R"(","date":)" + std::to_string(secondsSinceReferenceDate(clock->now())) +
      R"(,"countryCode":"jp","to":null}],"geoCache":{}})";
  IPPublicHistoryStore store(context);
  root.writeFile("home/.local/share/Corvane/ip-public-history.json", good);
  const IPPublicHistoryDisk loaded = store.load();
  EXPECT_EQ(loaded.confirmedPublicIP, "203.0.113.9") << "unknown keys are ignored";
  ASSERT_EQ(loaded.entries.size(), 1u);
  EXPECT_EQ(loaded.entries[0].id, UUID::fromString(id)) << "lower-case identifiers are read";
  EXPECT_EQ(loaded.entries[0].countryCode, "jp");
  EXPECT_FALSE(loaded.entries[0].to.has_value());

  // Each text breaks one rule: it must be JSON, be an object, hold both containers, give each
  // entry a valid identifier and a date, give each cached location its update time, and use the
  // right type even for optional fields. One fault anywhere discards the whole record, not just
  // the part concerned.
  for (const std::string& malformed : {
           std::string("not json"),
           std::string(R"(["entries"])"),
           std::string(R"({"entries":[]})"),
           std::string(R"({"geoCache":{}})"),
           std::string(R"({"entries":[{"date":1}],"geoCache":{}})"),
           std::string(R"({"entries":[{"id":"nonsense","date":1}],"geoCache":{}})"),
           R"({"entries":[{"id":")" + id + R"("}],"geoCache":{}})",
           std::string(R"({"entries":[],"geoCache":{"1.2.3.4":{"city":"x"}}})"),
           std::string(R"({"entries":[],"geoCache":{},"confirmedPublicIP":7})"),
       }) {
    root.writeFile("home/.local/share/Corvane/ip-public-history.json", malformed);
    EXPECT_EQ(store.load(), IPPublicHistoryDisk::empty()) << malformed;
    // Loading must not replace the file with an empty record, so the content stays on disk for as
    // long as nothing is saved.
    EXPECT_EQ(FileSystem::readFile(file).value(), malformed) << "the file is left alone";
  }
}

TEST_F(IPPublicHistoryStoreTests, WithoutADataFolderTheFileLivesInTheTemporaryFolder) {
  // The folder is cleared before the store is built, so the store sees the missing data folder
  // from the start.
  context.dataHome.clear();
  IPPublicHistoryStore store(context);
  EXPECT_EQ(store.fileURL(), root / "tmp/Corvane/ip-public-history.json");
  // Nothing has been saved at this point, so the folder must already be created by setting up the
  // store or asking for its path.
  EXPECT_TRUE(FileSystem::isDirectory(root / "tmp/Corvane"));
}

}  // namespace
}  // namespace corvane
