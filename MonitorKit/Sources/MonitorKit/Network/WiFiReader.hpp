// Finds the system's Wi-Fi interface in sysfs and asks the kernel (nl80211) what it is connected
// to: network name, channel, signal, transmit rate and PHY mode, and the security the network
// advertises; the noise comes from proc/net/wireless. A machine without Wi-Fi, or without the
// kernel's Wi-Fi interface, simply has less to report. Use from one thread at a time (the network
// sampler's queue).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <MonitorKit/Network/WiFiDetails.hpp>
#include <MonitorKit/Sampling/SystemRoots.hpp>

namespace corvane {

namespace Detail::Nl80211 {
class Socket;
}

class WiFiReader {
 public:
  explicit WiFiReader(SystemRoots roots);
  WiFiReader(const WiFiReader&) = delete;
  WiFiReader& operator=(const WiFiReader&) = delete;
  ~WiFiReader();

  // The first Wi-Fi interface by name: nothing when there is none; powered off while it is down
  // or its radio is blocked; otherwise what the kernel reports about its connection.
  [[nodiscard]] std::optional<WiFiInterfaceState> read();

  // The name of the first interface (by name) that is a Wi-Fi device.
  [[nodiscard]] std::optional<std::string> interfaceName() const;

  // The noise column of `interface` in proc/net/wireless, in dBm; nothing when the interface is
  // not listed or the driver reports no noise (-256 or a value that is not negative).
  [[nodiscard]] static std::optional<int> parseWirelessNoise(std::string_view table,
                                                             std::string_view interface);

 private:
  [[nodiscard]] bool isPoweredOn(const std::string& interface) const;
  [[nodiscard]] std::optional<WiFiInterfaceState> askKernel(const std::string& interface);

  SystemRoots roots_;
  std::unique_ptr<Detail::Nl80211::Socket> socket_;
};

}  // namespace corvane
