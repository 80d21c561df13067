/*
 * Checks how the default gateway, name servers and hardware addresses are obtained from Linux text
 * files. Static parsers get literal strings, while a reader gets the roots of a fixture tree that
 * the tests write into. One reader is used across several file changes, so each of its calls has
 * to look at the files as they are then. The last test reads the real machine and therefore
 * asserts only what holds on every host.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <MonitorKit/Network/NetworkContextReader.hpp>

#include "SamplingHarness.hpp"

namespace corvane {
namespace {

using Servers = std::vector<std::string>;

constexpr const char* routeHeader =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

TEST(NetworkContextReaderTests, TheDefaultRouteWithTheLowestMetricGivesTheGateway) {
  const std::string table = std::string(routeHeader) +
                            "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
                            "eth0\t00000000\t010200C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
                            "eth0\t000200C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n";
  EXPECT_EQ(NetworkContextReader::parseDefaultGateway(table), "192.0.2.1");

  // Flag bit 1 means up and bit 2 means gateway, so 0003 is usable, 0001 has no gateway and 0002
  // is down.
  const struct {
    const char* what;
    std::string table;
    std::optional<std::string> expected;
  } cases[] = {
      {"only a link route",
       std::string(routeHeader) + "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n",
       std::nullopt},
      {"default route that is down",
       std::string(routeHeader) + "eth0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n",
       std::nullopt},
      {"equal metrics: the first",
       std::string(routeHeader) + "a\t00000000\t0101A8C0\t0003\t0\t0\t5\t00000000\t0\t0\t0\n"
                                  "b\t00000000\t010200C0\t0003\t0\t0\t5\t00000000\t0\t0\t0\n",
       "192.168.1.1"},
      {"garbage", "no table here\nat all", std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const auto& entry : cases) {
    EXPECT_EQ(NetworkContextReader::parseDefaultGateway(entry.table), entry.expected) << entry.what;
  }
}

TEST(NetworkContextReaderTests, NameServersComeInTheResolversOrder) {
  // Lines starting with # or ; are skipped, spaces and tabs both separate words, and a keyword
  // without an address adds nothing.
  EXPECT_EQ(NetworkContextReader::parseNameServers("# generated\n"
                                                   "nameserver 192.0.2.53\n"
                                                   "  nameserver\t2001:db8::53  \n"
                                                   ";nameserver 10.0.0.1\n"
                                                   "search example.org\n"
                                                   "nameserver\n"
                                                   "options edns0\n"),
            (Servers{"192.0.2.53", "2001:db8::53"}));
}

TEST(NetworkContextReaderTests, TheStubResolverIsLookedThrough) {
  testing::KernelTree tree;
  const NetworkContextReader reader(tree.roots());
  EXPECT_TRUE(reader.dnsServers().empty()) << "no resolv.conf";

  tree.writeEtc("resolv.conf", "nameserver 127.0.0.53\noptions edns0 trust-ad\n");
  EXPECT_EQ(reader.dnsServers(), Servers{"127.0.0.53"}) << "no upstream file: the stub it is";

  tree.writeRun("systemd/resolve/resolv.conf", "nameserver 192.0.2.1\nnameserver 192.0.2.2\n");
  EXPECT_EQ(reader.dnsServers(), (Servers{"192.0.2.1", "192.0.2.2"}));

  // The upstream file still exists here, but one server besides the stub is enough to keep the
  // list as written.
  tree.writeEtc("resolv.conf", "nameserver 10.0.0.1\nnameserver 127.0.0.53\n");
  EXPECT_EQ(reader.dnsServers(), (Servers{"10.0.0.1", "127.0.0.53"})) << "not only the stub";
}

TEST(NetworkContextReaderTests, HardwareAddressesAreSixLowerCaseBytes) {
  testing::KernelTree tree;
  tree.writeSys("class/net/en0/address", "0A:1B:2C:3D:4E:5F\n");
  // An InfiniBand address has 20 bytes, and it is refused rather than cut to six.
  tree.writeSys("class/net/ib0/address",
                "80:00:02:08:fe:80:00:00:00:00:00:00:00:11:22:33:44:55:66:77\n");
  tree.writeSys("class/net/tun0/address", "\n");
  const NetworkContextReader reader(tree.roots());
  EXPECT_EQ(reader.macAddress("en0"), "0a:1b:2c:3d:4e:5f");
  EXPECT_EQ(reader.macAddress("ib0"), std::nullopt);
  EXPECT_EQ(reader.macAddress("tun0"), std::nullopt);
  EXPECT_EQ(reader.macAddress("gone0"), std::nullopt);
  // This path would lead to the existing en0 file, so the empty result shows that the name itself
  // is refused.
  EXPECT_EQ(reader.macAddress("../net/en0"), std::nullopt);
  EXPECT_EQ(NetworkContextReader::parseHardwareAddress("0a-1b-2c-3d-4e-5f"), std::nullopt);
  EXPECT_EQ(NetworkContextReader::parseHardwareAddress("0a:1b:2c:3d:4e:zz"), std::nullopt);
}

TEST(NetworkContextReaderTests, TheRealMachineAnswersWithoutFailing) {
  // The gateway is read but not compared, because a host may have no default route.
  const NetworkContextReader reader(SystemRoots::machine());
  (void)reader.defaultGateway();
  for (const std::string& server : reader.dnsServers()) {
    EXPECT_FALSE(server.empty());
  }
}

}  // namespace
}  // namespace corvane
