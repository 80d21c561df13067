/*
 * Runs WiFiReader on a fixture tree of sysfs files, so device choice and power state can be set by
 * writing files. Each fixture starts with eth0, which is up but has no wireless folder, and
 * addWiFi adds devices that do have one. The noise test parses a literal table, and the last test
 * reads the real machine.
 */
#include <string>

#include <gtest/gtest.h>

#include <MonitorKit/Network/WiFiReader.hpp>

#include "SamplingHarness.hpp"

namespace corvane {
namespace {

class WiFiReaderTests : public ::testing::Test {
 protected:
  testing::KernelTree tree;

  void SetUp() override {
    tree.writeSys("class/net/eth0/flags", "0x1003\n");
    tree.writeSys("class/net/eth0/ifindex", "2\n");
  }

  // A Wi-Fi device whose kernel index no real interface has, so the kernel answers nothing.
  void addWiFi(const std::string& name, const std::string& flags) {
    tree.makeSysFolder("class/net/" + name + "/wireless");
    tree.writeSys("class/net/" + name + "/flags", flags);
    tree.writeSys("class/net/" + name + "/ifindex", "987654\n");
  }
};

TEST_F(WiFiReaderTests, NoWiFiDeviceMeansNoInterface) {
  WiFiReader reader(tree.roots());
  EXPECT_EQ(reader.interfaceName(), std::nullopt);
  EXPECT_EQ(reader.read(), std::nullopt);
}

TEST_F(WiFiReaderTests, AnInterfaceThatIsDownOrBlockedIsPoweredOff) {
  // The flags differ in the lowest bit, which means up. The device added first is down and sorts
  // second, so "wlan0" must win by name and not by order of creation.
  addWiFi("wlp2s0", "0x1002\n");
  addWiFi("wlan0", "0x1003\n");
  tree.writeSys("class/net/wlan0/phy80211/rfkill1/soft", "1\n");
  tree.writeSys("class/net/wlan0/phy80211/rfkill1/hard", "0\n");
  WiFiReader reader(tree.roots());
  EXPECT_EQ(reader.interfaceName(), "wlan0") << "the first by name";
  EXPECT_EQ(reader.read(), WiFiInterfaceState{.powerOn = false});

  // The same reader is used again, so read() has to look at the files anew. Now the block is
  // lifted and the interface is down, which alone must also mean powered off.
  tree.writeSys("class/net/wlan0/phy80211/rfkill1/soft", "0\n");
  tree.writeSys("class/net/wlan0/flags", "0x1002\n");
  EXPECT_EQ(reader.read(), WiFiInterfaceState{.powerOn = false});
}

TEST_F(WiFiReaderTests, APoweredInterfaceTheKernelKnowsNothingAboutHasOnlyUnknowns) {
  addWiFi("wlan0", "0x1003\n");
  WiFiReader reader(tree.roots());
  EXPECT_EQ(reader.read(), WiFiInterfaceState{.powerOn = true});
  EXPECT_EQ(WiFiDetails::pack(reader.read()).security, "\u2014");
}

TEST_F(WiFiReaderTests, NoiseComesFromTheWirelessTable) {
  const std::string table =
      "Inter-| sta-|   Quality        |   Discarded packets               | Missed | WE\n"
      " face | tus | link level noise |  nwid  crypt   frag  retry   misc | beacon | 22\n"
      "wlp3s0: 0000   54.  -56.  -92.        0      0      0      0      0        0\n"
      " wlan0: 0000   70.  -40.  -256        0      0      0      0      0        0\n";
  EXPECT_EQ(WiFiReader::parseWirelessNoise(table, "wlp3s0"), -92);
  EXPECT_EQ(WiFiReader::parseWirelessNoise(table, "wlan0"), std::nullopt) << "-256: not measured";
  EXPECT_EQ(WiFiReader::parseWirelessNoise(table, "wlan1"), std::nullopt);
  EXPECT_EQ(WiFiReader::parseWirelessNoise("", "wlan0"), std::nullopt);
}

TEST_F(WiFiReaderTests, TheRealMachineAnswersWithoutFailing) {
  WiFiReader reader(SystemRoots::machine());
  // A machine may have no Wi-Fi or no association, so the check applies only when an SSID is
  // reported.
  if (const auto state = reader.read(); state && state->ssid) {
    EXPECT_TRUE(state->powerOn);
  }
}

}  // namespace
}  // namespace corvane
