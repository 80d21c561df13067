// A network sampler on virtual time over a fixture machine: interfaces whose flags, addresses and
// counters the test sets, a Wi-Fi state it chooses, its own preferences, history file and HTTP
// client.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <net/if.h>

#include <MonitorKit/Network/NetworkUsageSampler.hpp>
#include <PlatformKit/NotificationCenter.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "SamplingHarness.hpp"

namespace corvane::testing {

// Tests derive from this fixture, set up interfaces and files, start a sampler and then compare
// published overviews. Member order matters: the preferences and the history store are built from
// the folder, notifications and clock declared above them.
class NetworkSamplerHarness : public ::testing::Test {
 protected:
  static constexpr unsigned int upFlags = IFF_UP | IFF_RUNNING;

  KernelTree tree;
  VirtualTime time;
  PublicationRecorder<NetworkOverview> recorder;
  TemporaryDirectory folder;
  NotificationCenter notifications;
  UserDefaults defaults{folder / "config/defaults.json", notifications};
  HttpClient http;
  // The lambda runs while the fixture is being constructed, and it gives the store the same
  // virtual clock as the sampler, so that stored dates and sample dates can be compared.
  std::shared_ptr<IPPublicHistoryStore> store = std::make_shared<IPPublicHistoryStore>([this] {
    PlatformContext context =
        PlatformContext::forHome(folder / "home", {}, folder.makeFolder("tmp"));
    context.clock = time.clock;
    return context;
  }());

  // An interface that is up with a link-level entry and the given counters.
  void addInterface(const std::string& name, std::uint64_t received, std::uint64_t sent,
                    std::optional<std::string> ipv4 = std::nullopt, unsigned int flags = upFlags) {
    // A name must not be present already: the map would replace its entry, but order_ would list
    // it twice.
    std::lock_guard lock(mutex_);
    interfaces_[name] = InterfaceAddressEntry{name, flags, std::move(ipv4), true};
    order_.push_back(name);
    writeCounters(name, received, sent);
  }
  // Counters are running totals, not increments, and a change shows only at the next read.
  void setCounters(const std::string& name, std::uint64_t received, std::uint64_t sent) {
    writeCounters(name, received, sent);
  }
  // Both containers must lose the name, since the address list looks up every name in order_ with
  // at(), which throws for a missing key. The counter files stay in the tree.
  void removeInterface(const std::string& name) {
    std::lock_guard lock(mutex_);
    interfaces_.erase(name);
    std::erase(order_, name);
  }
  void failAddressList() {
    std::lock_guard lock(mutex_);
    addressListFails_ = true;
  }
  void setWiFi(std::optional<WiFiInterfaceState> state) {
    std::lock_guard lock(mutex_);
    wifi_ = std::move(state);
  }

  // Empty by default, so no echo service is configured; a derived fixture overrides this before
  // the sampler is made.
  [[nodiscard]] virtual PublicAddressServices services() const { return {}; }

  std::shared_ptr<NetworkUsageSampler> makeNetworkSampler(int interval = 1) {
    // The callbacks capture this fixture, so the sampler must not read after the fixture is gone.
    NetworkSamplerSources sources{
        .roots = tree.roots(),
        .addressList = [this]() -> std::optional<std::vector<InterfaceAddressEntry>> {
          std::lock_guard lock(mutex_);
          if (addressListFails_) {
            return std::nullopt;
          }
          std::vector<InterfaceAddressEntry> list;
          // Walking order_ reports interfaces in the order they were added, where the map alone
          // would sort them by name.
          for (const std::string& name : order_) {
            list.push_back(interfaces_.at(name));
          }
          return list;
        },
        .wifi =
            [this] {
              std::lock_guard lock(mutex_);
              return wifi_;
            },
        .http = http,
        .defaults = defaults,
        .historyStore = store,
        .services = services(),
    };
    return makeSampler<NetworkUsageSampler>(interval, "test.network", recorder.callback(),
                                            time.environment(), std::move(sources));
  }

  // Returns once the first read is over, so a baseline exists and last() has a value.
  std::shared_ptr<NetworkUsageSampler> startNetworkSampler(int interval = 1) {
    auto sampler = makeNetworkSampler(interval);
    sampler->start();
    sampler->waitUntilIdle();
    return sampler;
  }

  // A fatal assertion cannot be used in a function that returns a value, so a missing publication
  // is recorded as a failure and an empty overview lets the test go on.
  [[nodiscard]] NetworkOverview last() const {
    const auto value = recorder.last();
    EXPECT_TRUE(value.has_value());
    return value.value_or(NetworkOverview::empty());
  }

 private:
  void writeCounters(const std::string& name, std::uint64_t received, std::uint64_t sent) {
    tree.writeSys("class/net/" + name + "/statistics/rx_bytes", std::to_string(received) + "\n");
    tree.writeSys("class/net/" + name + "/statistics/tx_bytes", std::to_string(sent) + "\n");
  }

  // Guards the four members below, which the test changes while the sampler's callbacks may be
  // reading them.
  std::mutex mutex_;
  std::map<std::string, InterfaceAddressEntry> interfaces_;
  std::vector<std::string> order_;
  bool addressListFails_ = false;
  std::optional<WiFiInterfaceState> wifi_;
};

}  // namespace corvane::testing
