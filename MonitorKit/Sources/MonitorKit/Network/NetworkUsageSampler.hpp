// The network sampler. Each read lists the interfaces that are up (not loopback) with the kernel's
// byte counters and their rates since the previous read, chooses the primary interface, keeps the
// last 60 rate samples of it, describes the connection (Wi-Fi, link speed, addresses, gateway,
// name servers) and attaches the confirmed public address with its place and history.
//
// The public address lookup is opt-in ("monitor.publicIPLookupEnabled") and needs the echo
// service this build was configured with. It asks the echo service at most every 20 seconds while
// the sampler reads, accepts a new address after two consecutive replies name it, records each
// confirmed change, asks up to three geolocation services one after another for its place, and
// keeps all of it in the history file. Requests carry a generation that switching the lookup
// raises, so answers to older requests are dropped.
//
// Threads: reads, set-up after switching on and the two commands run on the sampler's queue;
// replies are handled on the HTTP client's thread. `publicLock_` guards the public address state
// and is never held across a request, a file operation or the base's own lock.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <MonitorKit/Network/IPPublicHistoryStore.hpp>
#include <MonitorKit/Network/NetworkContextReader.hpp>
#include <MonitorKit/Network/NetworkInterfaces.hpp>
#include <MonitorKit/Network/NetworkOverview.hpp>
#include <MonitorKit/Network/PublicAddressServices.hpp>
#include <MonitorKit/Network/WiFiDetails.hpp>
#include <MonitorKit/Sampling/Sampler.hpp>
#include <MonitorKit/Sampling/SystemRoots.hpp>
#include <PlatformKit/HttpClient.hpp>
#include <PlatformKit/UserDefaults.hpp>

namespace corvane {

class WiFiReader;

// Where the sampler reads from and whom it asks. Nothing falls back to the machine: the monitor
// service's machine set passes the real sources.
struct NetworkSamplerSources {
  SystemRoots roots;
  // The interface list (NetworkInterfaces::readAddressList on the machine); required.
  std::function<std::optional<std::vector<InterfaceAddressEntry>>()> addressList;
  // The Wi-Fi interface; empty: a WiFiReader over `roots`.
  std::function<std::optional<WiFiInterfaceState>()> wifi;
  // Both must outlive the sampler.
  HttpClient& http;
  UserDefaults& defaults;
  // Required.
  std::shared_ptr<IPPublicHistoryStore> historyStore;
  PublicAddressServices services = PublicAddressServices::configured();
};

class NetworkUsageSampler final : public Sampler<NetworkOverview> {
 public:
  static constexpr std::string_view publicIPLookupDefaultsKey = "monitor.publicIPLookupEnabled";
  static constexpr std::size_t historyLimit = 60;
  static constexpr Clock::Duration publicFetchMinInterval = std::chrono::seconds(20);
  static constexpr int confirmNeeded = 2;
  static constexpr Clock::Duration contextRefreshInterval = std::chrono::seconds(10);

  using Sources = NetworkSamplerSources;

  // Create with makeSampler; the monitor service passes interval 1 and the sampler queue label.
  // Throws std::invalid_argument without an interface list or a history store.
  NetworkUsageSampler(int interval, std::string queueLabel, Callback callback,
                      SamplerEnvironment environment, Sources sources);
  ~NetworkUsageSampler() override;

  // The switch: the lookup is available in this build and the user default holds true.
  [[nodiscard]] bool isPublicIPLookupEnabled() const;

  // Returns at once. On the queue: drops every request in flight; switched on, restores the state
  // from the file (the next read publishes); switched off, forgets address, place, history and
  // cache, saves the empty record and publishes an overview without them. The caller writes the
  // setting before calling.
  void applyPublicIPLookupPreference(bool enabled);
  // Returns at once. On the queue: empties the history, sets "confirmed since" to now, saves and
  // publishes; the address, its place and the cache stay.
  void clearIPHistory();

  // Blocks until no echo request or location request is out. For tests.
  void waitForPublicAddressRequests();

 protected:
  void setup() override;
  void read() override;
  void samplingDidStart() override;

 private:
  struct Counters {
    std::uint64_t bytesIn = 0;
    std::uint64_t bytesOut = 0;
    Clock::WallTime timestamp;
  };
  struct ConnectionContext {
    std::optional<std::string> gateway;
    std::vector<std::string> dns;
    std::optional<std::string> mac;
    std::optional<std::string> macInterface;
    Clock::WallTime lastRefresh = distantPast;
  };
  struct DiskSnapshot {
    IPPublicHistoryDisk record;
    std::uint64_t sequence = 0;
  };

  // Reading (queue only).
  std::vector<NetworkInterfaceUsage> collectInterfaces();
  const ConnectionContext& networkContext(const std::optional<std::string>& interface);
  std::optional<WiFiInterfaceState> wifiState();

  // Public address (NetworkUsageSamplerPublicAddress.cpp).
  void restorePublicAddressState();
  void maybeFetchPublicIP();
  void handleEchoReply(const Result<HttpResponse>& reply, std::uint64_t generation);
  void handlePublicIPCandidate(const std::string& candidate, std::uint64_t generation);
  void fetchGeoIfNeeded(const std::string& address);
  void fetchGeoFromProviders(std::string address, std::vector<std::string> urls, std::size_t index,
                             std::uint64_t generation);
  void applyGeoResult(const std::string& address, const GeoLocation& location,
                      std::uint64_t generation);
  void clearPublicIPPublishStateLocked(bool clearDisk);
  DiskSnapshot diskSnapshotLocked();
  NetworkOverview republishedOverviewLocked() const;
  void save(DiskSnapshot snapshot);
  void requestStarted();
  void requestEnded();
  [[nodiscard]] std::weak_ptr<NetworkUsageSampler> weakSelf();

  // Fixed at construction.
  const SystemRoots roots_;
  const std::function<std::optional<std::vector<InterfaceAddressEntry>>()> addressList_;
  const std::function<std::optional<WiFiInterfaceState>()> wifi_;
  HttpClient& http_;
  UserDefaults& defaults_;
  const std::shared_ptr<IPPublicHistoryStore> historyStore_;
  const PublicAddressServices services_;
  const NetworkContextReader contextReader_;
  std::unique_ptr<WiFiReader> wifiReader_;

  // Queue only.
  std::map<std::string, Counters> previous_;
  std::set<std::string> measuredRateInterfaces_;
  std::vector<NetworkTrafficSample> history_;
  ConnectionContext context_;

  // Guarded by publicLock_.
  mutable std::mutex publicLock_;
  std::optional<std::string> confirmedPublicIP_;
  std::optional<Clock::WallTime> confirmedSince_;
  std::optional<std::string> currentCity_;
  std::optional<std::string> currentCountry_;
  std::optional<std::string> currentCountryCode_;
  std::optional<std::string> pendingPublicIP_;
  int pendingHits_ = 0;
  std::vector<IPHistoryEntry> ipHistory_;
  std::map<std::string, IPGeoCacheEntry> geoCache_;
  Clock::WallTime lastPublicFetch_ = distantPast;
  bool isFetchingPublic_ = false;
  bool isFetchingGeo_ = false;
  std::uint64_t publicIPLookupGeneration_ = 0;
  std::optional<std::string> lastContextSSID_;
  std::optional<std::string> lastContextInterface_;
  std::optional<std::string> lastContextLocalIP_;
  int requestsOut_ = 0;
  std::condition_variable requestsChanged_;
};

}  // namespace corvane
