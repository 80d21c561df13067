// The public address lookup of the network sampler. It is opt-in
// ("monitor.publicIPLookupEnabled") and needs the echo service this build was configured with. It
// asks the echo service at most every 20 seconds while the sampler reads, accepts a new address
// after two consecutive replies name it, records each confirmed change, asks up to three
// geolocation services one after another for its place, and keeps all of it in the history file.
// Requests carry a generation that switching the lookup raises, so answers to older requests are
// dropped.
//
// Threads: the sampler calls in from its queue; replies are handled on the HTTP client's thread.
// `lock_` guards the state and is never held across a request or a file operation.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <MonitorKit/Network/IPHistoryEntry.hpp>
#include <MonitorKit/Network/IPPublicHistoryStore.hpp>
#include <MonitorKit/Network/PublicAddressServices.hpp>
#include <MonitorKit/Sampling/MonitorTime.hpp>
#include <PlatformKit/Clock.hpp>
#include <PlatformKit/HttpClient.hpp>
#include <PlatformKit/UserDefaults.hpp>

namespace corvane {

// The confirmed address with its place and history, as the network overview shows them.
struct PublicAddressState {
  std::optional<std::string> confirmedPublicIP;
  std::optional<Clock::WallTime> confirmedSince;
  std::optional<std::string> city;
  std::optional<std::string> country;
  std::optional<std::string> countryCode;
  std::vector<IPHistoryEntry> ipHistory;

  bool operator==(const PublicAddressState&) const = default;
};

// The connection a confirmed change is recorded with.
struct PublicAddressContext {
  std::optional<std::string> interfaceName;
  std::optional<std::string> localIPv4;
  std::optional<std::string> ssid;
};

class PublicAddressLookup : public std::enable_shared_from_this<PublicAddressLookup> {
 public:
  static constexpr std::string_view defaultsKey = "monitor.publicIPLookupEnabled";
  static constexpr Clock::Duration fetchMinInterval = std::chrono::seconds(20);
  static constexpr int confirmNeeded = 2;

  struct Dependencies {
    // Both must outlive the lookup.
    HttpClient& http;
    UserDefaults& defaults;
    std::shared_ptr<IPPublicHistoryStore> historyStore;
    PublicAddressServices services;
    std::shared_ptr<const Clock> clock;
  };

  // Own it through a std::shared_ptr: replies in flight hold it weakly and are dropped once it has
  // gone. Throws std::invalid_argument without a history store or a clock.
  explicit PublicAddressLookup(Dependencies dependencies);
  PublicAddressLookup(const PublicAddressLookup&) = delete;
  PublicAddressLookup& operator=(const PublicAddressLookup&) = delete;

  // The lookup is available in this build and the user default holds true.
  [[nodiscard]] bool isEnabled() const;

  // Switched on: the state stored in the history file; switched off: forgets what it shows.
  void restore();
  // Records `context` for the next confirmed change and answers the current state.
  [[nodiscard]] PublicAddressState observe(PublicAddressContext context);
  // Asks the echo service when switched on, none is out and the last ask is 20 seconds ago.
  void fetchIfDue();

  // Drops every request in flight and restores the stored state.
  void switchOn();
  // Drops every request in flight, forgets address, place, history and cache, and saves the
  // empty record; answers the state left.
  [[nodiscard]] PublicAddressState switchOff();
  // Empties the history and sets "confirmed since" to now, then saves; the address, its place
  // and the cache stay. Answers the state left.
  [[nodiscard]] PublicAddressState clearHistory();

  // Blocks until no echo request or location request is out.
  void waitForRequests();

 private:
  struct DiskSnapshot {
    IPPublicHistoryDisk record;
    std::uint64_t sequence = 0;
  };

  void handleEchoReply(const Result<HttpResponse>& reply, std::uint64_t generation);
  void handleCandidate(const std::string& candidate, std::uint64_t generation);
  void fetchGeoIfNeeded(const std::string& address);
  void fetchGeoFromProviders(std::string address, std::vector<std::string> urls, std::size_t index,
                             std::uint64_t generation);
  void applyGeoResult(const std::string& address, const GeoLocation& location,
                      std::uint64_t generation);
  void dropRequestsInFlight();
  void clearStateLocked(bool clearDisk);
  [[nodiscard]] DiskSnapshot diskSnapshotLocked();
  void save(DiskSnapshot snapshot);
  void requestStarted();
  void requestEnded();

  HttpClient& http_;
  UserDefaults& defaults_;
  const std::shared_ptr<IPPublicHistoryStore> historyStore_;
  const PublicAddressServices services_;
  const std::shared_ptr<const Clock> clock_;

  mutable std::mutex lock_;
  PublicAddressState state_;
  std::optional<std::string> pendingPublicIP_;
  int pendingHits_ = 0;
  std::map<std::string, IPGeoCacheEntry> geoCache_;
  Clock::WallTime lastPublicFetch_ = distantPast;
  bool isFetchingPublic_ = false;
  bool isFetchingGeo_ = false;
  std::uint64_t generation_ = 0;
  PublicAddressContext context_;
  int requestsOut_ = 0;
  std::condition_variable requestsChanged_;
};

}  // namespace corvane
