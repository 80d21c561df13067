/*
 * Tests how the public address is learned from an echo service, confirmed, located, stored and
 * forgotten, with loopback servers in place of the public ones. A read that is due sends one echo
 * request; two equal valid replies in a row confirm an address, whose place then comes from the
 * cache or from up to three location services asked in turn. Replies arrive after the read that
 * caused them has published, so tests let requests, sampler and store settle and then read again.
 * Preferences, stored records and scripted replies have to be in place before the sampler starts.
 * The later tests drive the lookup without a sampler and check the URL building and reply parsing
 * on their own.
 */
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <httplib.h>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <MonitorKit/Network/NetworkUsageSampler.hpp>
#include <MonitorKit/Network/PublicAddressLookup.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/NotificationCenter.hpp>
#include <TestSupport/Gate.hpp>
#include <TestSupport/LoopbackHttpServer.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "NetworkSamplerHarness.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;

// Both addresses belong to a block reserved for documentation, so they never name a real host.
constexpr const char* addressA = "198.51.100.1";
constexpr const char* addressB = "198.51.100.2";

// Status and body are chosen independently, so an error status can carry a body that looks like a
// valid answer.
struct Reply {
  int status = 200;
  std::string body;
};

// Loopback stand-ins for the echo service and the three geolocation services.
class PublicAddressLookupTests : public testing::NetworkSamplerHarness {
 protected:
  testing::LoopbackHttpServer echo;
  testing::LoopbackHttpServer geolocation;
  // The gates keep a server handler waiting until the test opens them, which makes a slow reply
  // repeatable without timing.
  testing::Gate releaseEcho;
  testing::Gate releaseGeolocation;
  // Holds one request only: the handler that sees it set also clears it.
  std::atomic<bool> holdEcho = false;
  // Index of the location service whose requests wait at the gate, or -1 for none. Unlike the echo
  // switch it stays set, so every request to that service waits until the gate is open.
  std::atomic<int> holdGeolocationProvider = -1;
  std::atomic<int> echoRequests = 0;
  // Guards the three containers below, which the test and the server threads share.
  std::mutex mutex;
  // Each request uses up one reply from the front; when none are left the server answers 503,
  // which can never become a candidate.
  std::deque<Reply> echoReplies;
  std::map<int, std::function<Reply(const std::string&)>> providers;
  std::map<int, std::vector<std::string>> providerRequests;
  // Declared after the servers and gates, so it is destroyed before them.
  std::shared_ptr<NetworkUsageSampler> sampler;
  // Long enough never to pass on a loaded machine, except where a test waits for it on purpose.
  Clock::Duration geolocationTimeout = 30s;

  void SetUp() override {
    addInterface("eth0", 0, 0, "192.168.1.20");
    echo.server().Get("/", [this](const httplib::Request&, httplib::Response& response) {
      // Counted before the wait, so a test can tell that a held request has arrived.
      echoRequests += 1;
      if (holdEcho.exchange(false)) {
        releaseEcho.wait();
      }
      // Locked only after the wait, so a held request does not block script() or the other
      // helpers. The reply is also chosen only now, after the gate has opened.
      std::lock_guard lock(mutex);
      const Reply reply =
          echoReplies.empty() ? Reply{503, "no reply scripted"} : echoReplies.front();
      if (!echoReplies.empty()) {
        echoReplies.pop_front();
      }
      response.status = reply.status;
      response.set_content(reply.body, "text/plain");
    });
    // One server plays all three services, told apart by path: /v1/ip/geo/ADDRESS.json is 0,
    // /json/ADDRESS is 1 and /ADDRESS is 2. The last pattern accepts a single segment, so it
    // cannot catch the other two.
    const char* shapes[] = {R"(/v1/ip/geo/([^/]+)\.json)", R"(/json/([^/]+))", R"(/([^/]+))"};
    for (int provider = 0; provider < 3; ++provider) {
      geolocation.server().Get(shapes[provider], [this, provider](const httplib::Request& request,
                                                                  httplib::Response& response) {
        const std::string address = request.matches[1];
        std::function<Reply(const std::string&)> answer;
        {
          std::lock_guard lock(mutex);
          providerRequests[provider].push_back(address);
          // Copied under the lock and called outside it, so a waiting handler does not keep the
          // mutex. A service without an answer gives an empty function here and a 404 below.
          answer = providers[provider];
        }
        if (holdGeolocationProvider == provider) {
          releaseGeolocation.wait();
        }
        const Reply reply = answer ? answer(address) : Reply{404, R"({"error":"unknown"})"};
        response.status = reply.status;
        response.set_content(reply.body, "application/json");
      });
    }
    // Started only after all the routes are registered; the URLs are asked for later, when a
    // sampler is made.
    echo.start();
    geolocation.start();
  }

  // The gates must open first: waiting for requests while a handler is still held would last until
  // its time-out. The sampler is null if a test ended before creating one.
  void TearDown() override {
    releaseEcho.open();
    releaseGeolocation.open();
    if (sampler) {
      sampler->stop();
      sampler->waitForPublicAddressRequests();
    }
  }

  // Evaluated when the sampler is made, so a test that wants another time-out has to set it before
  // begin().
  [[nodiscard]] PublicAddressServices services() const override {
    return PublicAddressServices{
        .echoURL = echo.url(),
        .geolocationBaseURLs = {geolocation.url(), geolocation.url(), geolocation.url()},
        .geolocationTimeout = geolocationTimeout,
    };
  }

  // Changes the stored preference only. Tests with a running sampler also call
  // applyPublicIPLookupPreference to pass the change on.
  void enable(bool on = true) {
    ASSERT_TRUE(defaults.set(NetworkUsageSampler::publicIPLookupDefaultsKey, on));
  }

  // Adds to the replies still waiting, in the order in which the requests will take them.
  void script(std::initializer_list<Reply> replies) {
    std::lock_guard lock(mutex);
    echoReplies.insert(echoReplies.end(), replies);
  }
  void answer(int provider, std::function<Reply(const std::string&)> reply) {
    std::lock_guard lock(mutex);
    providers[provider] = std::move(reply);
  }
  void answerAlways(int provider, std::string body) {
    answer(provider, [body = std::move(body)](const std::string&) { return Reply{200, body}; });
  }
  std::vector<std::string> requestsTo(int provider) {
    std::lock_guard lock(mutex);
    return providerRequests[provider];
  }

  // The first read already sends an echo request, so this uses up the first scripted reply.
  void begin() {
    sampler = startNetworkSampler();
    settle();
  }
  // The next read after `step`, with every request it started answered and every save written.
  void readAfter(Clock::Duration step) {
    time.advance(step, *sampler);
    settle();
  }
  // The order follows the data: a finished request can give the sampler work, and both can lead to
  // a save.
  void settle() {
    sampler->waitForPublicAddressRequests();
    sampler->waitUntilIdle();
    store->waitUntilSaved();
  }
  // The overview of a fresh read that starts no echo request (less than 20 s after the last).
  NetworkOverview overviewNow() {
    sampler->requestRead();
    settle();
    return last();
  }

  // Has to run before the sampler starts, because the stored record is restored then. The sequence
  // number comes from the store, as for any other save.
  void seed(IPPublicHistoryDisk record) {
    store->save(std::move(record), store->takeSequence());
    store->waitUntilSaved();
  }
  [[nodiscard]] Clock::WallTime now() const { return time.clock->now(); }

  // Waits (at most half a minute) for something another thread does.
  static bool eventually(const std::function<bool()>& condition) {
    // Measured in real time, since the virtual clock moves only when a test moves it.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) {
        return false;
      }
      std::this_thread::sleep_for(2ms);
    }
    return true;
  }
};

TEST_F(PublicAddressLookupTests, TwoEqualRepliesConfirmTheFirstAddressAndFindItsPlace) {
  enable();
  // The replies differ in white space only, which must be trimmed before they are compared.
  script({{200, "203.0.113.7\n"}, {200, " 203.0.113.7 "}});
  answerAlways(0, R"({"city":"Tokyo","country":"Japan","country_code":"jp"})");
  begin();
  EXPECT_FALSE(last().details.publicIP.has_value()) << "one reply is only a candidate";
  readAfter(10s);
  EXPECT_EQ(echoRequests, 1) << "reads 10 seconds apart share one request";
  readAfter(10s);
  EXPECT_EQ(echoRequests, 2);
  // The confirmation carries the time of the second reply, not that of the first one 20 seconds
  // earlier.
  const Clock::WallTime confirmedAt = now();

  // The confirming reply came after the last read had published, so another read is needed to show
  // it.
  const NetworkOverview overview = overviewNow();
  EXPECT_EQ(overview.details.publicIP, "203.0.113.7");
  EXPECT_EQ(overview.publicIPConfirmedSince, confirmedAt);
  EXPECT_EQ(overview.publicIPCity, "Tokyo");
  EXPECT_EQ(overview.publicIPCountryCode, "JP");
  EXPECT_EQ(overview.publicIPPlaceLabel(), "\U0001F1EF\U0001F1F5 Tokyo \u00b7 Japan");
  ASSERT_EQ(overview.ipHistory.size(), 1u);
  const IPHistoryEntry& entry = overview.ipHistory[0];
  EXPECT_EQ(entry.note, "first_confirm");
  EXPECT_EQ(entry.from, std::nullopt);
  EXPECT_EQ(entry.to, "203.0.113.7");
  EXPECT_EQ(entry.interfaceName, "eth0");
  EXPECT_EQ(entry.localIPv4, "192.168.1.20");
  EXPECT_EQ(entry.city, "Tokyo") << "the location fills the entry once it arrives";
  EXPECT_EQ(requestsTo(0), std::vector<std::string>{"203.0.113.7"});

  const IPPublicHistoryDisk stored = store->load();
  EXPECT_EQ(stored.confirmedPublicIP, "203.0.113.7");
  // The stored entries have to match the shown ones with their place filled in, so the location
  // must have been saved as well.
  EXPECT_EQ(stored.entries, overview.ipHistory);
  ASSERT_TRUE(stored.geoCache.contains("203.0.113.7"));
  EXPECT_EQ(stored.geoCache.at("203.0.113.7").countryCode, "JP");
}

TEST_F(PublicAddressLookupTests, ASlowEchoRequestHoldsBackTheNextOne) {
  enable();
  holdEcho = true;
  script({{200, addressA}, {200, addressA}});
  sampler = startNetworkSampler();
  // Waits for the request to reach the server; calling settle() here would block on the held
  // reply.
  ASSERT_TRUE(eventually([&] { return echoRequests == 1; }));
  // Both reads are 20 seconds apart and would be due, but the request still under way has to stop
  // them.
  time.advance(20s, *sampler);
  time.advance(20s, *sampler);
  EXPECT_EQ(echoRequests, 1) << "one request at a time";
  releaseEcho.open();
  settle();
  // The released reply was only the first candidate, so a second request is needed to confirm the
  // address.
  readAfter(20s);
  EXPECT_EQ(echoRequests, 2);
  EXPECT_EQ(overviewNow().details.publicIP, addressA);
}

TEST_F(PublicAddressLookupTests, AChangeNeedsTwoConsecutiveRepliesAndUsesTheCache) {
  // Address B is cached without a country code, so DE can only come from the name Germany.
  seed({.confirmedPublicIP = addressA,
        .confirmedSince = now() - 1h,
        .currentCity = "Paris",
        .currentCountry = "France",
        .currentCountryCode = "FR",
        .geoCache = {{addressA, {"Paris", "France", "FR", now() - 1h}},
                     {addressB, {"Berlin", "Germany", std::nullopt, now() - 2h}}}});
  enable();
  // The second reply breaks the row, so B has to start again: the third reply is its first and the
  // fourth confirms it.
  script({{200, addressB}, {200, addressA}, {200, addressB}, {200, addressB}});
  begin();
  readAfter(20s);
  readAfter(20s);
  NetworkOverview overview = overviewNow();
  EXPECT_EQ(overview.details.publicIP, addressA) << "B, A, B: A stays";
  EXPECT_TRUE(overview.ipHistory.empty());

  readAfter(20s);
  const Clock::WallTime changedAt = now();
  overview = overviewNow();
  EXPECT_EQ(overview.details.publicIP, addressB);
  EXPECT_EQ(overview.publicIPConfirmedSince, changedAt);
  ASSERT_EQ(overview.ipHistory.size(), 1u);
  EXPECT_EQ(overview.ipHistory[0].from, addressA);
  EXPECT_EQ(overview.ipHistory[0].to, addressB);
  EXPECT_EQ(overview.ipHistory[0].note, std::nullopt);
  EXPECT_EQ(overview.ipHistory[0].city, "Berlin");
  EXPECT_EQ(overview.ipHistory[0].countryCode, "DE") << "found from the cached country name";
  EXPECT_EQ(overview.publicIPCity, "Berlin");
  EXPECT_TRUE(requestsTo(0).empty()) << "a cached address needs no lookup";
}

TEST_F(PublicAddressLookupTests, OnlyRealAddressesCanBecomeCandidates) {
  enable();
  // Apart from the first four, each bad reply comes twice in a row, so comparing two replies for
  // equality alone would confirm it.
  script({
      {200, "203.0.113.1"},
      {200, "203.0.113.2"},
      {200, "203.0.113.1"},
      {200, "203.0.113.2"},
      {429, "203.0.113.9"},
      {429, "203.0.113.9"},  // the address on an error status
      {200, "Too Many Requests"},
      {200, "Too Many Requests"},
      {200, "error code: 1015"},
      {200, "error code: 1015"},
      {200, std::string("\xff\xfe")},
      {200, std::string("\xff\xfe")},
      {200, ""},
      {200, ""},
      {200, "2001:DB8:0:0:0:0:0:1"},
      {200, "\r\n2001:db8::1\r\n"},
  });
  answerAlways(0, R"({"city":"Somewhere"})");
  begin();
  // The start takes one reply and the loop 13 more, which uses up the 14 bad ones and leaves the
  // two IPv6 replies for later.
  for (int read = 1; read < 14; ++read) {
    readAfter(20s);
  }
  EXPECT_FALSE(overviewNow().details.publicIP.has_value())
      << "alternating addresses, error statuses and error pages never confirm";
  EXPECT_FALSE(FileSystem::exists(store->fileURL())) << "nothing was recorded";

  // The two spellings of the same IPv6 address are equal only after both have been brought to one
  // form.
  readAfter(20s);
  readAfter(20s);
  EXPECT_EQ(overviewNow().details.publicIP, "2001:db8::1") << "stored in canonical form";
  EXPECT_EQ(requestsTo(0), std::vector<std::string>{"2001:db8::1"});
}

TEST_F(PublicAddressLookupTests, LocationServicesAreAskedInTurnUntilOneAnswers) {
  enable();
  answerAlways(0, R"({"success":false,"city":"Wrong"})");
  answer(1, [](const std::string&) { return Reply{200, R"({"status":"fail","city":"Wrong"})"}; });
  // The words null and - count as missing even with spaces around them, so the region name stands
  // in for the city and is trimmed to Kanto.
  answerAlways(2, R"({"city":" null ","region":"-","regionName":" Kanto ","country_code":"jp"})");
  script({{200, addressA}, {200, addressA}});
  begin();
  readAfter(20s);
  const NetworkOverview overview = overviewNow();
  EXPECT_EQ(overview.publicIPCity, "Kanto");
  // A code without a name leaves the country empty: names lead to codes, but not the other way
  // round.
  EXPECT_EQ(overview.publicIPCountry, std::nullopt);
  EXPECT_EQ(overview.publicIPCountryCode, "JP");
  EXPECT_EQ(requestsTo(0).size(), 1u);
  EXPECT_EQ(requestsTo(1).size(), 1u);
  EXPECT_EQ(requestsTo(2).size(), 1u);
}

TEST_F(PublicAddressLookupTests, AReplyWithAnErrorStatusIsNoAnswerWhateverItsBody) {
  enable();
  // The body is a well-formed location, so only the status 502 can be the reason to go on to the
  // next service.
  answer(0, [](const std::string&) {
    return Reply{502, R"({"city":"Gateway","country":"Proxy"})"};
  });
  answerAlways(1, R"({"city":"Lyon","country":"France","country_code":"FR"})");
  script({{200, addressA}, {200, addressA}});
  begin();
  readAfter(20s);
  EXPECT_EQ(overviewNow().publicIPCity, "Lyon");
  EXPECT_EQ(requestsTo(1).size(), 1u);
}

TEST_F(PublicAddressLookupTests, AnErrorKeyWithACityIsStillAnAnswerAndSlowServicesTimeOut) {
  enable();
  // Kept short because this test really waits for it to pass, and set before begin() because the
  // services are copied when the sampler is made.
  geolocationTimeout = 1s;
  holdGeolocationProvider = 0;  // never answers within the time-out
  // The error key alone does not spoil a reply that still names a place, unlike a false success or
  // a failed status.
  answerAlways(1, R"({"error":"partial","city":"Osaka","country":"日本"})");
  script({{200, addressA}, {200, addressA}});
  begin();
  readAfter(20s);
  const NetworkOverview overview = overviewNow();
  EXPECT_EQ(overview.publicIPCity, "Osaka");
  EXPECT_EQ(overview.publicIPCountryCode, "JP") << "found from the Chinese country name";
  EXPECT_EQ(requestsTo(1).size(), 1u);
}

TEST_F(PublicAddressLookupTests, WhenEveryServiceFailsNothingIsCachedAndTheNextReplyAsksAgain) {
  enable();
  // The three services fail in different ways: by status, by JSON that is not an object, and by an
  // object whose values all count as missing.
  answer(0, [](const std::string&) { return Reply{500, "<html>oops</html>"}; });
  answerAlways(1, R"(["not", "an", "object"])");
  answerAlways(2, R"({"country":"   ","city":"-"})");
  script({{200, addressA}, {200, addressA}, {200, addressA}});
  begin();
  readAfter(20s);
  EXPECT_TRUE(store->load().geoCache.empty());
  EXPECT_EQ(overviewNow().publicIPCity, std::nullopt);
  // The third reply repeats the confirmed address. Nothing was cached and no lookup is running any
  // more, so the services are asked a second time.
  readAfter(20s);
  EXPECT_EQ(requestsTo(0).size(), 2u)
      << "the lookup ended, so the confirmed address is looked up again";
}

TEST_F(PublicAddressLookupTests, ALocationFillsEveryEntryOfThatAddressWhereEmpty) {
  // Entries are stored with the newest first. Only address A is in the cache, so the change to B
  // needs a real location request.
  seed({.confirmedPublicIP = addressA,
        .confirmedSince = now() - 2h,
        .entries = {IPHistoryEntry{
                        .date = now() - 1h, .from = addressA, .to = addressB, .country = "Preset"},
                    IPHistoryEntry{.date = now() - 2h, .to = addressA, .note = "first_confirm"}},
        .geoCache = {{addressA, {"Paris", "France", "FR", now() - 1h}}}});
  enable();
  answerAlways(0, R"({"city":"Berlin","country":"Germany","country_code":"DE"})");
  script({{200, addressB}, {200, addressB}});
  begin();
  readAfter(20s);
  const std::vector<IPHistoryEntry> entries = overviewNow().ipHistory;
  // The change adds a new entry at the front, which moves the two seeded ones to positions 1 and
  // 2.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].to, addressB);
  EXPECT_EQ(entries[0].city, "Berlin");
  EXPECT_EQ(entries[1].city, "Berlin") << "the older entry to the same address is filled too";
  EXPECT_EQ(entries[1].country, "Preset") << "a value already there stays";
  EXPECT_EQ(entries[2].city, std::nullopt) << "entries of other addresses are left alone";
}

TEST_F(PublicAddressLookupTests, RepliesToRequestsFromBeforeASwitchChangeAreDropped) {
  enable();
  holdEcho = true;
  // The first reply goes to the held request and is dropped, which leaves two to confirm the
  // address.
  script({{200, addressA}, {200, addressA}, {200, addressA}});
  sampler = startNetworkSampler();  // its request is held up
  enable(false);
  sampler->applyPublicIPLookupPreference(false);
  enable(true);
  sampler->applyPublicIPLookupPreference(true);
  // Both switch changes must be dealt with before the gate opens, or the reply might arrive while
  // the old state still holds.
  sampler->waitUntilIdle();
  releaseEcho.open();
  settle();
  // Had the held reply counted, this equal one would already have confirmed the address.
  readAfter(20s);
  EXPECT_FALSE(overviewNow().details.publicIP.has_value())
      << "the held reply was dropped, so this is the first candidate";
  readAfter(20s);
  EXPECT_EQ(overviewNow().details.publicIP, addressA);
}

TEST_F(PublicAddressLookupTests, SwitchingOffForgetsEverythingEvenWithALocationOnItsWay) {
  enable();
  // Longer than the test's own waits, so the held request ends by being released and not by its
  // time-out.
  geolocationTimeout = 60s;
  holdGeolocationProvider = 0;
  answerAlways(0, R"({"city":"Tokyo","country":"Japan"})");
  script({{200, addressA}, {200, addressA}});
  begin();
  // Advances without settling, because settle() would wait for the location request that is being
  // held.
  time.advance(20s, *sampler);
  ASSERT_TRUE(eventually([&] { return requestsTo(0).size() == 1; }))
      << "the address is confirmed and its location is on its way";
  // The confirmed address is saved before its location arrives, so there is something on disk to
  // forget.
  ASSERT_EQ(store->load().confirmedPublicIP, addressA);

  // The location answer arrives only after the lookup was switched off.
  enable(false);
  sampler->applyPublicIPLookupPreference(false);
  // The switch has to take effect before the gate opens, so that the location finds no address
  // left to belong to.
  sampler->waitUntilIdle();
  releaseGeolocation.open();
  settle();

  const NetworkOverview off = last();
  EXPECT_FALSE(off.details.publicIP.has_value());
  EXPECT_TRUE(off.ipHistory.empty());
  EXPECT_FALSE(off.publicIPCity.has_value());
  EXPECT_FALSE(off.publicIPConfirmedSince.has_value());
  // The file is not deleted but overwritten with an empty record, so that no address or place
  // stays on disk.
  EXPECT_EQ(FileSystem::readFile(store->fileURL()).value(), R"({"entries":[],"geoCache":{}})");

  // 20 seconds have passed and a request would be due, so only the switch keeps the count at 2.
  readAfter(20s);
  EXPECT_EQ(echoRequests, 2) << "no request while switched off";
  EXPECT_FALSE(last().details.publicIP.has_value());

  enable(true);
  sampler->applyPublicIPLookupPreference(true);
  EXPECT_FALSE(overviewNow().details.publicIP.has_value()) << "nothing to restore";
}

TEST_F(PublicAddressLookupTests, ClearingTheHistoryKeepsTheAddressAndItsPlace) {
  seed({.confirmedPublicIP = addressA,
        .confirmedSince = now() - 3h,
        .currentCity = "Paris",
        .currentCountry = "France",
        .entries = {IPHistoryEntry{.date = now() - 3h, .to = addressA, .note = "first_confirm"}},
        .geoCache = {{addressA, {"Paris", "France", "FR", now() - 1h}}}});
  enable();
  script({{200, addressA}});
  begin();
  // Moves the clock without a read. The new time differs from the seeded one, and 5 seconds are
  // too few for another echo request.
  time.clock->advance(5s);
  sampler->clearIPHistory();
  settle();
  const NetworkOverview cleared = last();
  EXPECT_TRUE(cleared.ipHistory.empty());
  EXPECT_EQ(cleared.details.publicIP, addressA);
  EXPECT_EQ(cleared.publicIPCity, "Paris");
  // The seed has no current country code, so it has to come from the cache or the country name.
  EXPECT_EQ(cleared.publicIPCountryCode, "FR");
  // Clearing starts the confirmation time again from now, although the address itself has not
  // changed.
  EXPECT_EQ(cleared.publicIPConfirmedSince, now());
  const IPPublicHistoryDisk stored = store->load();
  EXPECT_TRUE(stored.entries.empty());
  EXPECT_EQ(stored.confirmedPublicIP, addressA);
  EXPECT_EQ(stored.geoCache.size(), 1u);
}

TEST_F(PublicAddressLookupTests, SetUpRestoresThePlaceFromTheCache) {
  // The record has no current place and neither the cache nor the entry has a code, so city and
  // codes all have to be filled in during the restore.
  seed({.confirmedPublicIP = addressA,
        .confirmedSince = now() - 3h,
        .entries = {IPHistoryEntry{.date = now() - 3h, .to = addressA, .country = "Japan"}},
        .geoCache = {{addressA, {"Lyon", "France", std::nullopt, now() - 1h}}}});
  enable();
  // No reply is scripted, so the echo server answers 503 and everything shown comes from the
  // stored record.
  begin();
  const NetworkOverview overview = last();
  EXPECT_EQ(overview.details.publicIP, addressA);
  EXPECT_EQ(overview.publicIPCity, "Lyon");
  EXPECT_EQ(overview.publicIPCountryCode, "FR");
  ASSERT_EQ(overview.ipHistory.size(), 1u);
  // The entry's code follows its own country, Japan, and not the cached place of the same address,
  // which is in France.
  EXPECT_EQ(overview.ipHistory[0].countryCode, "JP");
}

TEST_F(PublicAddressLookupTests, WhileOffOrUnavailableNothingIsAskedOrShown) {
  // The preference was never set, so the stored address must stay hidden as well as the echo
  // service unasked.
  seed({.confirmedPublicIP = addressA, .geoCache = {}});
  begin();
  readAfter(20s);
  EXPECT_EQ(echoRequests, 0);
  EXPECT_FALSE(last().details.publicIP.has_value());
  EXPECT_FALSE(sampler->isPublicIPLookupEnabled());
}

// Keeps the harness's empty services, so no echo service is configured whatever the preference
// says.
class UnavailablePublicAddressLookupTests : public testing::NetworkSamplerHarness {};

TEST_F(UnavailablePublicAddressLookupTests, ABuildWithoutAnEchoServiceCannotSwitchItOn) {
  EXPECT_FALSE(PublicAddressServices{}.isAvailable());
  // The preference is on, which leaves the missing echo URL as the only reason for the lookup to
  // be off.
  ASSERT_TRUE(defaults.set(NetworkUsageSampler::publicIPLookupDefaultsKey, true));
  addInterface("eth0", 0, 0, "192.168.1.20");
  auto sampler = startNetworkSampler();
  EXPECT_FALSE(sampler->isPublicIPLookupEnabled());
  sampler->waitForPublicAddressRequests();
  EXPECT_FALSE(last().details.publicIP.has_value());
}

// The lookup driven by hand, without a sampler, against a loopback echo service.
class PublicAddressLookupAloneTests : public ::testing::Test {
 protected:
  testing::TemporaryDirectory folder;
  NotificationCenter notifications;
  UserDefaults defaults{folder / "config/defaults.json", notifications};
  HttpClient http;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  // Uses the same manual clock as the lookup, so stored and confirmed times agree. The folder and
  // clock must be declared before it.
  std::shared_ptr<IPPublicHistoryStore> store = std::make_shared<IPPublicHistoryStore>([this] {
    PlatformContext context =
        PlatformContext::forHome(folder / "home", {}, folder.makeFolder("tmp"));
    context.clock = clock;
    return context;
  }());
  testing::LoopbackHttpServer echo;
  std::atomic<int> echoRequests = 0;

  void SetUp() override {
    // Every reply is the same address, so the second request always confirms it.
    echo.server().Get("/", [this](const httplib::Request&, httplib::Response& response) {
      echoRequests += 1;
      response.set_content(addressA, "text/plain");
    });
    echo.start();
    ASSERT_TRUE(defaults.set(PublicAddressLookup::defaultsKey, true));
  }

  // Each call returns a new set, so a test can take a member out without affecting another. No
  // location service is given, so no place is looked up.
  [[nodiscard]] PublicAddressLookup::Dependencies dependencies() {
    return {.http = http,
            .defaults = defaults,
            .historyStore = store,
            .services = {.echoURL = echo.url()},
            .clock = clock};
  }
  // fetchIfDue only starts a request, so the result is there only after both waits.
  void fetch(PublicAddressLookup& lookup) {
    lookup.fetchIfDue();
    lookup.waitForRequests();
    store->waitUntilSaved();
  }
};

TEST_F(PublicAddressLookupAloneTests, AChangeIsRecordedWithTheConnectionLastObserved) {
  const auto lookup = std::make_shared<PublicAddressLookup>(dependencies());
  lookup->restore();
  // The connection given here is remembered for entries made later; the returned state is still
  // empty because no reply has come.
  EXPECT_EQ(lookup->observe({.interfaceName = "wlan0", .localIPv4 = "10.0.0.5", .ssid = "Home"}),
            PublicAddressState{});
  fetch(*lookup);
  // The clock has not moved since the first call, so this one must send nothing.
  fetch(*lookup);
  EXPECT_EQ(echoRequests, 1) << "at most one ask per 20 seconds";
  // Advancing by exactly the interval is enough for the next request to be due.
  clock->advance(PublicAddressLookup::fetchMinInterval);
  fetch(*lookup);
  EXPECT_EQ(echoRequests, 2);

  // The entry was written when the reply came, so passing an empty connection now must not change
  // its interface, address or network name.
  const PublicAddressState state = lookup->observe({});
  EXPECT_EQ(state.confirmedPublicIP, addressA);
  EXPECT_EQ(state.confirmedSince, clock->now());
  ASSERT_EQ(state.ipHistory.size(), 1u);
  EXPECT_EQ(state.ipHistory[0].interfaceName, "wlan0");
  EXPECT_EQ(state.ipHistory[0].localIPv4, "10.0.0.5");
  EXPECT_EQ(state.ipHistory[0].ssid, "Home");
  EXPECT_EQ(store->load().confirmedPublicIP, addressA);

  // Switching off has to clear the stored record as well as the state in memory, or switching on
  // again would bring the address back.
  EXPECT_EQ(lookup->switchOff(), PublicAddressState{});
  EXPECT_EQ(store->load().confirmedPublicIP, std::nullopt);
  lookup->switchOn();
  EXPECT_EQ(lookup->observe({}), PublicAddressState{}) << "nothing stored to restore";
}

TEST_F(PublicAddressLookupAloneTests, NeedsAHistoryStoreAndAClock) {
  PublicAddressLookup::Dependencies withoutStore = dependencies();
  // Each case takes away one member from an otherwise complete set, so the exception can only be
  // due to that member.
  withoutStore.historyStore.reset();
  EXPECT_THROW(PublicAddressLookup{std::move(withoutStore)}, std::invalid_argument);
  PublicAddressLookup::Dependencies withoutClock = dependencies();
  withoutClock.clock.reset();
  EXPECT_THROW(PublicAddressLookup{std::move(withoutClock)}, std::invalid_argument);
}

TEST(PublicAddressServicesTests, LocationURLsFollowEachServicesShape) {
  // The position in the list decides the path shape. The empty second base is left out, and the
  // third keeps its own shape instead of moving up to the second.
  const PublicAddressServices services{
      .echoURL = "https://echo.example",
      .geolocationBaseURLs = {"https://one.example", "", "https://three.example"}};
  EXPECT_EQ(services.geoProviderURLs("2001:db8::1"),
            (std::vector<std::string>{"https://one.example/v1/ip/geo/2001:db8::1.json",
                                      "https://three.example/2001:db8::1"}));
  // A space is escaped, while slashes, like the colons of an IPv6 address above, stay as they are.
  EXPECT_EQ(services.geoProviderURLs("a b/c")[0], "https://one.example/v1/ip/geo/a%20b/c.json");
}

TEST(PublicAddressServicesTests, EchoRepliesAreCheckedBeforeTheyCount) {
  using PublicAddressReplies::candidateAddress;
  EXPECT_EQ(candidateAddress({.statusCode = 200, .body = " 203.0.113.7\n"}), "203.0.113.7");
  // Status 204 counts as success and 302 does not. The IPv6 form with an embedded IPv4 address is
  // kept and only put in lower case.
  EXPECT_EQ(candidateAddress({.statusCode = 204, .body = "::FFFF:192.0.2.1"}), "::ffff:192.0.2.1");
  EXPECT_EQ(candidateAddress({.statusCode = 302, .body = "203.0.113.7"}), std::nullopt);
  // Each of these is close to an address but is not one: a part above 255, an IPv6 address with a
  // zone, and 64 digits without a dot.
  EXPECT_EQ(candidateAddress({.statusCode = 200, .body = "203.0.113.256"}), std::nullopt);
  EXPECT_EQ(candidateAddress({.statusCode = 200, .body = "fe80::1%eth0"}), std::nullopt);
  EXPECT_EQ(candidateAddress({.statusCode = 200, .body = std::string(64, '1')}), std::nullopt);
}

TEST(PublicAddressServicesTests, GeolocationAnswersAreReadTheSameForEveryService) {
  using PublicAddressReplies::parseGeoReply;
  // The keys differ from service to service (country or country_name, countryCode or
  // country_code), but the result must be the same.
  EXPECT_EQ(parseGeoReply(R"({"city":"Tokyo","country_name":"Japan","countryCode":"jp"})"),
            (GeoLocation{"Tokyo", "Japan", "JP"}));
  // The country is kept as the service wrote it, and the German name still leads to the code DE.
  EXPECT_EQ(parseGeoReply(R"({"country":"Deutschland"})"),
            (GeoLocation{std::nullopt, "Deutschland", "DE"}));
  // The word NULL counts as missing in any case of letters, so the region takes the place of the
  // city.
  EXPECT_EQ(parseGeoReply(R"({"status":"success","city":"NULL","region":"Ontario"})"),
            (GeoLocation{"Ontario", std::nullopt, std::nullopt}));
  // A failed status rejects the reply although it names a city.
  EXPECT_EQ(parseGeoReply(R"({"status":"error","city":"x"})"), std::nullopt);
  EXPECT_EQ(parseGeoReply(R"({"error":true})"), std::nullopt);
  // Values that are not strings count as missing, and a reply without any usable value is no
  // answer at all.
  EXPECT_EQ(parseGeoReply(R"({"city":42,"country":["x"]})"), std::nullopt);
  EXPECT_EQ(parseGeoReply("not json"), std::nullopt);
  // The code is cut to its first two letters and put in upper case, so us-ca becomes US; a code
  // alone is enough for an answer.
  EXPECT_EQ(parseGeoReply(R"({"success":true,"country_code2":"us-ca"})"),
            (GeoLocation{std::nullopt, std::nullopt, "US"}));
}

}  // namespace
}  // namespace corvane
