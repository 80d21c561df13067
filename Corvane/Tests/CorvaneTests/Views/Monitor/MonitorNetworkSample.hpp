// The monitor sample with a full network reading, for the network tab's tests and snapshots: a
// Wi-Fi primary interface at 866.7 Mbit/s with its rates, a minute of traffic, the connection
// details, and the networks of the sample's two address events.
#pragma once

#include <chrono>
#include <cmath>

#include "MonitorSample.hpp"

namespace corvane::testing {

inline MonitorSnapshot monitorNetworkSample() {
  MonitorSnapshot snapshot = monitorSample();
  NetworkOverview& network = snapshot.networkOverview;
  NetworkInterfaceUsage primary;
  primary.interface = "wlp2s0";
  primary.displayName = "Wi‑Fi (wlp2s0)";
  primary.bytesInPerSec = 2.4 * 1024 * 1024;
  primary.bytesOutPerSec = 180 * 1024;
  primary.ip = "192.168.1.23";
  primary.isPrimary = true;
  network.primary = primary;
  network.interfaces = {primary};
  network.sampledAt = monitorSampleTime;
  network.bandwidthUsage = 0.18;
  NetworkConnectionDetails& details = network.details;
  details.mediaLabel = "Wi‑Fi 5/6";
  details.linkKind = "Wi‑Fi";
  details.ssid = "Harbour-5G";
  details.security = "WPA2 Personal";
  details.band = "5 GHz";
  details.channel = "36 (80 MHz)";
  details.rssi = -54;
  details.noise = -92;
  details.phyMode = "802.11ax (HE)";
  details.transmitRateMbps = 866.7;
  details.linkSpeedBps = 866.7 * 125'000;
  details.localIPv4 = "192.168.1.23";
  details.mac = "0a:1b:2c:3d:4e:5f";
  details.gateway = "192.168.1.1";
  details.dns = {"192.168.1.1", "9.9.9.9"};
  details.interfaceName = "wlp2s0";
  for (int index = 0; index < 60; ++index) {
    const double wave = std::sin(index / 6.0);
    network.history.push_back({.date = monitorSampleTime - std::chrono::seconds(60 - index),
                               .downBytesPerSec = (1.6 + 0.9 * wave) * 1024 * 1024,
                               .upBytesPerSec = (150 + 60 * std::cos(index / 4.0)) * 1024});
  }
  network.ipHistory[0].ssid = "Harbour-5G";
  network.ipHistory[0].interfaceName = "wlp2s0";
  network.ipHistory[1].interfaceName = "enp3s0";
  return snapshot;
}

}  // namespace corvane::testing
