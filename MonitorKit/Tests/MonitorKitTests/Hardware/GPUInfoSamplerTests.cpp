/*
 * Follows graphics data from the device tree to the published list. GraphicsRegistry reads cards
 * into accelerator and display entries, and GPUInfoSampler pairs the two by a token of device and
 * vendor ID to choose names and utilisation. The rule tests call those steps directly with
 * hand-made entries, while the registry tests build a fake sysfs and run the whole sampler. The
 * JSON form of GPUInfo and the lookup in PCI ID text are checked separately.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <MonitorKit/Detail/MonitorJson.hpp>
#include <MonitorKit/Hardware/GPUInfo.hpp>
#include <MonitorKit/Hardware/GPUInfoSampler.hpp>
#include <MonitorKit/Hardware/GraphicsRegistry.hpp>
#include <MonitorKit/Hardware/PciIds.hpp>
#include <PlatformKit/FileSystem.hpp>

#include "SamplingHarness.hpp"

namespace corvane {
namespace {

using Display = GPUInfoSampler::PCIDisplay;
using Statistics = std::map<std::string, PerformanceStatistic, std::less<>>;

// The statistics are set even when the map is empty. That matters because an entry without any
// statistics object is skipped, while one with an empty map still counts as a GPU.
AcceleratorEntry accelerator(Statistics statistics, std::optional<std::string> ioClass = {},
                             std::optional<std::string> match = {}) {
  return AcceleratorEntry{std::move(statistics), std::move(ioClass), std::move(match),
                          std::nullopt};
}

// The token is the device ID followed by the vendor ID, 7340 then 1002, as in an accelerator's
// match text.
const Display radeon{"Radeon Pro 5500M", "AMD", "73401002"};

TEST(GPUInfoSamplerRuleTests, UtilisationIsAWholePercentClampedToOneHundred) {
  struct Case {
    Statistics statistics;
    std::optional<double> utilization;
  };
  // Only whole numbers count: 40.0 gives 0.40, but 12.5 is refused and the second key is tried,
  // giving 9 percent, or 0.09. Values outside 0 to 100 are clamped, and text is never parsed as a
  // number.
  const std::vector<Case> cases = {
      {{{"Device Utilization %", std::int64_t{37}}}, 0.37},
      {{{"Device Utilization %", std::int64_t{250}}}, 1.0},
      {{{"Device Utilization %", std::int64_t{-4}}}, 0.0},
      {{{"Device Utilization %", 40.0}}, 0.40},
      {{{"Device Utilization %", 12.5}}, std::nullopt},
      {{{"Device Utilization %", 12.5}, {"GPU Activity(%)", std::int64_t{9}}}, 0.09},
      {{{"Device Utilization %", std::string("37")}}, std::nullopt},
      {{{"GPU Activity(%)", std::int64_t{100}}}, 1.0},
      {{}, std::nullopt},
  };
  for (const Case& test : cases) {
    const std::vector<GPUInfo> gpus = GPUInfoSampler::gpus({accelerator(test.statistics)}, {});
    // Fatal, because the next lines index the first element.
    ASSERT_EQ(gpus.size(), 1u) << "an accelerator without a figure still counts";
    EXPECT_EQ(gpus[0].utilization, test.utilization);
    EXPECT_FALSE(gpus[0].cores);
  }
}

TEST(GPUInfoSamplerRuleTests, NamesComeFromTheMatchedDisplayThenStatisticsThenTheClass) {
  // The first entry uses up the only display, so the later ones with the same token must find a
  // name elsewhere. The second takes its model from the statistics and gets no vendor, although
  // its class would suggest AMD; the third falls back to the class. The fourth has no statistics
  // and yields no GPU but keeps its position, which is why the last two are numbered 7 and 8.
  const std::vector<AcceleratorEntry> accelerators = {
      accelerator({}, "AMDRadeonX6000", "0x73401002&0xffffffff"),
      accelerator({{"model", std::string("Radeon Second")}}, "AMDRadeonX6000",
                  "0x73401002"),  // the display is taken
      accelerator({}, "AMDRadeonX6000", "0x73401002"),
      AcceleratorEntry{std::nullopt, "IntelAccelerator", std::nullopt, std::nullopt},
      accelerator({}, "AGXAcceleratorG13X"),
      accelerator({}, "IntelAccelerator"),
      accelerator({}, "NouveauX", std::nullopt),
      accelerator({}, std::nullopt, std::nullopt),
  };
  const std::vector<GPUInfo> gpus = GPUInfoSampler::gpus(accelerators, {radeon});
  const std::vector<GPUInfo> expected = {
      {"AMD", "Radeon Pro 5500M", std::nullopt, std::nullopt},
      {std::nullopt, "Radeon Second", std::nullopt, std::nullopt},
      {"AMD", "AMD Graphics", std::nullopt, std::nullopt},
      {"Apple", "Apple GPU", std::nullopt, std::nullopt},
      {"Intel", "Intel Graphics", std::nullopt, std::nullopt},
      {std::nullopt, "GPU #7", std::nullopt, std::nullopt},
      {std::nullopt, "GPU #8", std::nullopt, std::nullopt},
  };
  EXPECT_EQ(gpus, expected) << "positions count the accelerator skipped for lack of statistics";

  // The token sits in the fourth field here, with the usual match field left empty.
  const std::vector<GPUInfo> primary = GPUInfoSampler::gpus(
      {AcceleratorEntry{Statistics{}, "NVDA", std::nullopt, "0x73401002"}}, {radeon});
  EXPECT_EQ(primary[0].model, "Radeon Pro 5500M") << "the primary match text counts too";

  // Vendor and name are settled separately: the display gives AMD, but its empty name leaves the
  // model to the position.
  const Display unnamed{"", "AMD", "73401002"};
  const std::vector<GPUInfo> fallback =
      GPUInfoSampler::gpus({accelerator({}, "GFX", "0x73401002")}, {unnamed});
  EXPECT_EQ(fallback[0], (GPUInfo{"AMD", "GPU #1", std::nullopt, std::nullopt}))
      << "an unnamed display leaves its vendor";
}

TEST(GPUInfoSamplerRuleTests, WithoutAcceleratorsEveryDisplayIsListed) {
  EXPECT_TRUE(GPUInfoSampler::gpus({}, {}).empty());
  const Display intel{"Iris Plus", "Intel", ""};
  // The single entry has no statistics, so it yields no GPU and the displays are listed instead.
  EXPECT_EQ(GPUInfoSampler::gpus({AcceleratorEntry{}}, {radeon, intel}),
            (std::vector<GPUInfo>{{"AMD", "Radeon Pro 5500M", std::nullopt, std::nullopt},
                                  {"Intel", "Iris Plus", std::nullopt, std::nullopt}}));
}

TEST(GPUInfoSamplerRuleTests, DisplaysTakeTheirNameVendorAndTokenFromTheIdentifiers) {
  // Builds the string from a list of values, so zero bytes are kept.
  const auto bytes = [](std::initializer_list<unsigned char> values) {
    return std::string(values.begin(), values.end());
  };
  // IDs are stored low byte first: 02 10 reads as 1002 and 40 73 as 7340, giving "73401002". Two
  // bytes are enough, but a device ID of one byte or none leaves the token empty. The third entry
  // is still Apple's although its vendor bytes read 0002, and 10de gives a token but no vendor
  // name.
  const std::vector<PCIDisplayEntry> entries = {
      {std::string("Radeon\0 Pro\0", 12), bytes({0x02, 0x10, 0, 0}), bytes({0x40, 0x73, 0, 0})},
      {std::nullopt, bytes({0x86, 0x80}), bytes({0x49, 0x9a})},
      {std::string("Apple M1"), bytes({0x02, 0x00}), bytes({0x01})},
      {std::string("Vendor Chip"), bytes({0x6b, 0x10}), std::nullopt},
      {std::string("Other"), bytes({0xde, 0x10}), bytes({0x84, 0x24})},
      {std::string("Intel"), bytes({0x86, 0x80}), bytes({0x49, 0x9a})},
  };
  EXPECT_EQ(GPUInfoSampler::pciDisplays(entries),
            (std::vector<Display>{{"Radeon Pro", "AMD", "73401002"},
                                  {"Apple M1", "Apple", ""},
                                  {"Vendor Chip", "Apple", ""},
                                  {"Other", std::nullopt, "248410de"},
                                  {"Intel", "Intel", "9a498086"}}))
      << "an entry without a model is skipped; NULs are removed";
}

TEST(GPUInfoTests, TheIdentityJoinsModelAndVendorWithoutASeparator) {
  // With no vendor the identity is the model alone, as the next check shows.
  EXPECT_EQ((GPUInfo{"AMD", "Radeon RX 6800", 0.5, std::nullopt}).id(), "Radeon RX 6800AMD");
  EXPECT_EQ((GPUInfo{std::nullopt, "GPU #1", std::nullopt, std::nullopt}).id(), "GPU #1");
}

TEST(GPUInfoTests, AbsentFieldsAreLeftOutAndMayBeMissingOrNullWhenRead) {
  const GPUInfo full{"Intel", "Iris Xe Graphics", 0.37, 96};
  // Both sides are parsed first, so key order does not matter; the bare value below has a single
  // key and can be compared as text.
  EXPECT_EQ(nlohmann::json::parse(full.jsonText()),
            nlohmann::json::parse(
                R"({"vendor":"Intel","model":"Iris Xe Graphics","utilization":0.37,"cores":96})"));
  EXPECT_EQ(GPUInfo::fromJSON(full.jsonText()).value(), full);

  const GPUInfo bare{std::nullopt, "GPU #2", std::nullopt, std::nullopt};
  EXPECT_EQ(bare.jsonText(), R"({"model":"GPU #2"})");
  EXPECT_EQ(GPUInfo::fromJSON(R"({"model":"GPU #2"})").value(), bare);
  EXPECT_EQ(GPUInfo::fromJSON(R"({"model":"GPU #2","vendor":null,"utilization":null,"cores":null})")
                .value(),
            bare);

  // Only the model is required. Types are strict: a boolean is no number, 2.5 is no core count,
  // and 18446744073709551615 is beyond a signed 64-bit integer.
  for (const char* broken : {
           R"({"vendor":"AMD"})",
           R"({"model":null})",
           R"({"model":"X","utilization":"high"})",
           R"({"model":"X","utilization":false})",
           R"({"model":"X","cores":2.5})",
           R"({"model":"X","cores":18446744073709551615})",
           R"({"model":"X","vendor":1})",
       }) {
    EXPECT_FALSE(GPUInfo::fromJSON(broken).hasValue()) << broken;
  }
}

// Indentation carries the structure: vendors start at the margin, devices follow one tab and
// subsystems two. The comment line must not end the Intel block, and the "C 03" class line must
// not be taken for a vendor.
constexpr std::string_view pciIdsFixture =
    "8086  Intel Corporation\n"
    "\t9a40  TigerLake-LP GT2 [Iris Xe Graphics]\n"
    "# a comment inside the vendor\n"
    "\t9a49  TigerLake-LP GT2 [Iris Xe Graphics]\n"
    "\t\t1028 0a1f  TigerLake-LP GT2 (Dell)\n"
    "\t5916  HD Graphics 620\n"
    "10de  NVIDIA Corporation\n"
    "\t2484  GA104 [GeForce RTX 3070]\n"
    "1002  Advanced Micro Devices, Inc. [AMD/ATI]\n"
    "\t73bf  Navi 21 [Radeon RX 6800/6800 XT / 6900 XT]\n"
    "\t\t1002 73bf  Radeon RX 6900 XT\n"
    "C 03  Display controller\n"
    "\t00  VGA compatible controller\n";

TEST(PciIdsTests, FindsADeviceUnderItsOwnVendorOnly) {
  EXPECT_EQ(PciIds::deviceName(pciIdsFixture, 0x8086, 0x9a49),
            "TigerLake-LP GT2 [Iris Xe Graphics]");
  EXPECT_EQ(PciIds::deviceName(pciIdsFixture, 0x8086, 0x5916), "HD Graphics 620");
  EXPECT_EQ(PciIds::deviceName(pciIdsFixture, 0x1002, 0x73bf),
            "Navi 21 [Radeon RX 6800/6800 XT / 6900 XT]");
  EXPECT_EQ(PciIds::deviceName(pciIdsFixture, 0x8086, 0x2484), std::nullopt)
      << "another vendor's device";
  // 1028 occurs only on a line with two tabs, below an Intel device.
  EXPECT_EQ(PciIds::deviceName(pciIdsFixture, 0x1028, 0x0a1f), std::nullopt)
      << "subsystem lines are no vendors";
  EXPECT_EQ(PciIds::deviceName(pciIdsFixture, 0x1234, 0x1111), std::nullopt);
  EXPECT_EQ(PciIds::deviceName("", 0x8086, 0x9a49), std::nullopt);

  // The name in square brackets is the one people know. Without brackets, or with empty ones, the
  // text comes back unchanged, trailing space included.
  EXPECT_EQ(PciIds::marketingName("TigerLake-LP GT2 [Iris Xe Graphics]"), "Iris Xe Graphics");
  EXPECT_EQ(PciIds::marketingName("HD Graphics 620"), "HD Graphics 620");
  EXPECT_EQ(PciIds::marketingName("Odd [] "), "Odd [] ");
  EXPECT_EQ(PciIds::marketingName("Odd []"), "Odd []");
}

// Lays out three PCI cards and one framebuffer in a fake sysfs, along with the connector and
// render nodes that share their folder.
class GraphicsRegistryTests : public ::testing::Test {
 protected:
  testing::KernelTree tree;
  // SetUp sets the path but writes no file, so lookups find no names until a test creates the
  // database.
  std::string pciIds;

  void SetUp() override {
    pciIds = tree.path("pci.ids");
    card(0, "0000:00:02.0", "i915", "0x8086", "0x9a49");
    tree.makeSysFolder("class/drm/card0-eDP-1");
    tree.makeSysFolder("class/drm/renderD128");
    card(1, "0000:03:00.0", "amdgpu", "0x1002", "0x73bf");
    // Only this card reports a load, so only it gets a utilisation.
    tree.writeSys("devices/pci0000:00/0000:03:00.0/gpu_busy_percent", "37\n");
    tree.makeSysFolder("class/drm/card1-DP-1");
    tree.makeSysFolder("class/drm/card1-HDMI-A-1");
    // A card with a driver but no PCI vendor or device file, which must be left out.
    tree.makeSysFolder("devices/platform/simple-framebuffer.0");
    tree.linkSys("devices/platform/simple-framebuffer.0/driver",
                 "../../../bus/platform/drivers/simple-framebuffer");
    tree.linkSys("class/drm/card2/device", "../../../devices/platform/simple-framebuffer.0");
    // Sorted as text, card10 would come before card2; the number puts it last. Its device 2200 is
    // not in the fixture database.
    card(10, "0000:05:00.0", "nvidia", "0x10de", "0x2200");
  }

  // Both links climb three folders to the root of sys before descending. The driver's name is the
  // last part of its link's target.
  void card(int number, const std::string& slot, const std::string& driver,
            const std::string& vendor, const std::string& device) const {
    const std::string folder = "devices/pci0000:00/" + slot;
    tree.writeSys(folder + "/vendor", vendor + "\n");
    tree.writeSys(folder + "/device", device + "\n");
    tree.linkSys(folder + "/driver", "../../../bus/pci/drivers/" + driver);
    tree.linkSys("class/drm/card" + std::to_string(number) + "/device", "../../../" + folder);
  }

  // Builds a new sampler for each call, so a database written in between takes effect.
  std::vector<GPUInfo> sample() const {
    testing::PublicationRecorder<std::vector<GPUInfo>> recorder;
    const testing::VirtualTime time;
    const auto sampler = makeSampler<GPUInfoSampler>(3, "test.gpu", recorder.callback(),
                                                     time.environment(), tree.roots(), pciIds);
    sampler->start();
    sampler->waitUntilIdle();
    sampler->stop();
    EXPECT_EQ(recorder.count(), 1u);
    // An empty optional would look like an empty list here, so the count above is what shows that
    // something was published.
    return recorder.last().value_or(std::vector<GPUInfo>{});
  }
};

TEST_F(GraphicsRegistryTests, CardsBecomeAcceleratorsAndDisplaysButConnectorsDoNot) {
  const GraphicsRegistry registry = GraphicsRegistry::read(tree.roots(), pciIds);
  // Match text is device then vendor, so 0x9a49 and 0x8086 give "0x9a498086". The i915 driver
  // gains an "Intel" prefix, while amdgpu and nvidia keep their names.
  EXPECT_EQ(registry.accelerators,
            (std::vector<AcceleratorEntry>{{Statistics{}, "Intel i915", "0x9a498086", std::nullopt},
                                           {Statistics{{"Device Utilization %", std::int64_t{37}}},
                                            "amdgpu", "0x73bf1002", std::nullopt},
                                           {Statistics{}, "nvidia", "0x220010de", std::nullopt}}))
      << "no framebuffer card, card10 after card1";
  // IDs are written back low byte first. The last string needs its explicit length because it
  // begins with a zero byte.
  EXPECT_EQ(registry.displays, (std::vector<PCIDisplayEntry>{
                                   {"", std::string("\x86\x80"), std::string("\x49\x9a")},
                                   {"", std::string("\x02\x10"), std::string("\xbf\x73")},
                                   {"", std::string("\xde\x10"), std::string("\x00\x22", 2)}}))
      << "without a name database the models are empty";
}

TEST_F(GraphicsRegistryTests, ModelNamesComeFromTheDatabaseAndDriversNameTheRest) {
  // The displays match but have no names, so the driver decides. No name follows from nvidia, and
  // its number 3 is the place in the list, not the card number 10.
  EXPECT_EQ(sample(), (std::vector<GPUInfo>{{"Intel", "Intel Graphics", std::nullopt, std::nullopt},
                                            {"AMD", "AMD Graphics", 0.37, std::nullopt},
                                            {std::nullopt, "GPU #3", std::nullopt, std::nullopt}}));
  // Once the file exists, the bracketed names replace the generic ones. The third card stays "GPU
  // #3": its vendor is listed, but its device is not.
  ASSERT_TRUE(FileSystem::writeAtomically(pciIds, pciIdsFixture, 0644).hasValue());
  EXPECT_EQ(sample(),
            (std::vector<GPUInfo>{{"Intel", "Iris Xe Graphics", std::nullopt, std::nullopt},
                                  {"AMD", "Radeon RX 6800/6800 XT / 6900 XT", 0.37, std::nullopt},
                                  {std::nullopt, "GPU #3", std::nullopt, std::nullopt}}));
}

// Uses the real hardware and name database, so it asks only for a published list, possibly empty,
// whose entries have a model.
TEST(GPUInfoMachineTests, ThisMachinesGraphicsReadWithoutFailing) {
  testing::PublicationRecorder<std::vector<GPUInfo>> recorder;
  const testing::VirtualTime time;
  const auto sampler =
      makeSampler<GPUInfoSampler>(3, "test.gpu", recorder.callback(), time.environment(),
                                  SystemRoots::machine(), std::string(PciIds::machineDatabasePath));
  sampler->start();
  sampler->waitUntilIdle();
  ASSERT_TRUE(recorder.last()) << "always a list";
  const std::vector<GPUInfo> published = recorder.last().value_or(std::vector<GPUInfo>{});
  for (const GPUInfo& gpu : published) {
    EXPECT_FALSE(gpu.model.empty());
  }
}

}  // namespace
}  // namespace corvane
