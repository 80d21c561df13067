// The network sampler. Each read lists the interfaces that are up (not loopback) with the kernel's
// byte counters and their rates since the previous read, chooses the primary interface, keeps the
// last 60 rate samples of it, describes the connection (Wi-Fi, link speed, addresses, gateway,
// name servers) and attaches the confirmed public address with its place and history, which its
// PublicAddressLookup finds.
//
// Threads: reads, set-up after switching on and the two commands run on the sampler's queue.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <MonitorKit/Network/IPPublicHistoryStore.hpp>
#include <MonitorKit/Network/NetworkContextReader.hpp>
#include <MonitorKit/Network/NetworkInterfaces.hpp>
#include <MonitorKit/Network/NetworkOverview.hpp>
#include <MonitorKit/Network/PublicAddressLookup.hpp>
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
  static constexpr std::string_view publicIPLookupDefaultsKey = PublicAddressLookup::defaultsKey;
  static constexpr std::size_t historyLimit = 60;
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

  // Reading (queue only).
  std::vector<NetworkInterfaceUsage> collectInterfaces();
  const ConnectionContext& networkContext(const std::optional<std::string>& interface);
  std::optional<WiFiInterfaceState> wifiState();

  // The last published overview with `state` in place of its public address figures.
  [[nodiscard]] NetworkOverview republished(const PublicAddressState& state) const;

  // Fixed at construction.
  const SystemRoots roots_;
  const std::function<std::optional<std::vector<InterfaceAddressEntry>>()> addressList_;
  const std::function<std::optional<WiFiInterfaceState>()> wifi_;
  const NetworkContextReader contextReader_;
  std::unique_ptr<WiFiReader> wifiReader_;
  const std::shared_ptr<PublicAddressLookup> publicAddress_;

  // Queue only.
  std::map<std::string, Counters> previous_;
  std::set<std::string> measuredRateInterfaces_;
  std::vector<NetworkTrafficSample> history_;
  ConnectionContext context_;
};

}  // namespace corvane
