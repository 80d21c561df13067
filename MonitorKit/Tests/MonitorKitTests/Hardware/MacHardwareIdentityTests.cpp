#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <MonitorKit/Hardware/HardwareFacts.hpp>
#include <MonitorKit/Hardware/MacHardwareIdentity.hpp>
#include <PlatformKit/NotificationCenter.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "SamplingHarness.hpp"

namespace corvane {
namespace {

using Identity = MacHardwareIdentity::Result;

// An EDID block whose preferred timing reports `widthMm` x `heightMm` and whose basic block
// reports `widthCm` x `heightCm`.
std::string edid(int widthMm, int heightMm, int widthCm = 0, int heightCm = 0) {
  std::string block(128, '\0');
  const std::array<std::uint8_t, 8> header = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
  std::copy(header.begin(), header.end(), block.begin());
  block[21] = static_cast<char>(widthCm);
  block[22] = static_cast<char>(heightCm);
  if (widthMm > 0) {
    block[54] = 0x1D;  // a pixel clock: this descriptor is a timing
    block[66] = static_cast<char>(widthMm & 0xFF);
    block[67] = static_cast<char>(heightMm & 0xFF);
    block[68] = static_cast<char>(((widthMm >> 8) << 4) | (heightMm >> 8));
  }
  return block;
}

std::optional<double> diagonal(const std::string& block) {
  return HardwareFacts::edidDiagonalInches(
      {reinterpret_cast<const std::uint8_t*>(block.data()), block.size()});
}

TEST(HardwareFactsTests, TheBuiltInDisplaysSizeComesFromItsEdid) {
  EXPECT_EQ(HardwareFacts::inchesText(*diagonal(edid(309, 174))), "14");
  EXPECT_EQ(HardwareFacts::inchesText(*diagonal(edid(294, 165))), "13.3");
  EXPECT_EQ(HardwareFacts::inchesText(*diagonal(edid(0, 0, 34, 19))), "15.3") << "centimetres";
  EXPECT_EQ(HardwareFacts::inchesText(*diagonal(edid(527, 296))), "23.8") << "no nominal size near";
  EXPECT_EQ(diagonal(edid(0, 0, 0, 0)), std::nullopt) << "no size given";
  EXPECT_EQ(diagonal(edid(0, 0, 16, 0)), std::nullopt) << "an aspect ratio, not a size";
  EXPECT_EQ(diagonal(edid(20, 10)), std::nullopt) << "implausibly small";
  EXPECT_EQ(diagonal(std::string(128, '\0')), std::nullopt) << "not EDID";
  EXPECT_EQ(diagonal(edid(309, 174).substr(0, 100)), std::nullopt) << "cut short";

  testing::KernelTree tree;
  EXPECT_EQ(HardwareFacts::builtInDisplayInches(tree.roots()), std::nullopt) << "no drm at all";
  tree.writeSys("class/drm/card0-HDMI-A-1/edid", edid(600, 340));
  tree.writeSys("class/drm/card0-eDP-1/edid", edid(0, 0, 0, 0));
  tree.writeSys("class/drm/card1-eDP-2/edid", edid(344, 194));
  tree.writeSys("class/drm/card1/uevent", "DEVTYPE=drm_minor\n");
  EXPECT_EQ(HardwareFacts::builtInDisplayInches(tree.roots()), "15.6")
      << "external displays never count; a built-in one without a size is passed over";
}

TEST(HardwareFactsTests, TheMachineNameSkipsFirmwarePlaceholders) {
  testing::KernelTree tree;
  EXPECT_EQ(HardwareFacts::machineName(tree.roots()), std::nullopt);
  tree.writeSys("class/dmi/id/product_family", "To be filled by O.E.M.\n");
  tree.writeSys("class/dmi/id/product_version", "1.0\n");
  tree.writeSys("class/dmi/id/product_name", "XPS 13 9310\n");
  EXPECT_EQ(HardwareFacts::machineName(tree.roots()), "XPS 13 9310");
  tree.writeSys("class/dmi/id/product_version", "ThinkPad X1 Carbon Gen 9\n");
  EXPECT_EQ(HardwareFacts::machineName(tree.roots()), "ThinkPad X1 Carbon Gen 9");
  for (const char* text : {"Default string", "System Product Name", " none ", "", "0123"}) {
    EXPECT_TRUE(HardwareFacts::isPlaceholder(text)) << text;
  }
}

TEST(HardwareFactsTests, TheHostModelIsTheFirmwaresNameWithItsMakerElseTheDeviceTrees) {
  testing::KernelTree tree;
  EXPECT_EQ(HardwareFacts::hostModel(tree.roots()), std::nullopt) << "no DMI, no device tree";
  tree.writeProc("device-tree/model", std::string("Raspberry Pi 4 Model B Rev 1.4\0", 31));
  EXPECT_EQ(HardwareFacts::hostModel(tree.roots()), "Raspberry Pi 4 Model B Rev 1.4");
  tree.writeSys("firmware/devicetree/base/model", std::string("Pine64 PinePhone\0", 17));
  EXPECT_EQ(HardwareFacts::hostModel(tree.roots()), "Pine64 PinePhone");
  tree.writeSys("class/dmi/id/product_name", "Standard PC (Q35 + ICH9, 2009)\n");
  EXPECT_EQ(HardwareFacts::hostModel(tree.roots()), "Standard PC (Q35 + ICH9, 2009)");
  tree.writeSys("class/dmi/id/sys_vendor", "QEMU\n");
  EXPECT_EQ(HardwareFacts::hostModel(tree.roots()), "QEMU Standard PC (Q35 + ICH9, 2009)");
  tree.writeSys("class/dmi/id/sys_vendor", "Framework\n");
  tree.writeSys("class/dmi/id/product_name", "Framework Laptop 13\n");
  EXPECT_EQ(HardwareFacts::hostModel(tree.roots()), "Framework Laptop 13")
      << "a name that begins with its maker keeps it once";
  tree.writeSys("class/dmi/id/sys_vendor", "To be filled by O.E.M.\n");
  EXPECT_EQ(HardwareFacts::hostModel(tree.roots()), "Framework Laptop 13");
}

TEST(MacHardwareIdentityTests, ModelTablesAndTexts) {
  for (const auto& [brand, chip] : std::vector<std::pair<std::string, std::string>>{
           {" Apple M2 Pro \n", "M2 Pro"},
           {"APPLE M1", "M1"},
           {"apple ", "\u2014"},
           {"", "\u2014"},
           {"Intel(R) Core(TM) i7-1165G7 @ 2.80GHz", "Intel(R) Core(TM) i7-1165G7 @ 2.80GHz"}}) {
    EXPECT_EQ(MacHardwareIdentity::shortChip(brand), chip) << brand;
  }
  for (const auto& [model, family] :
       std::vector<std::pair<std::string, std::optional<std::string>>>{
           {"Mac15,3", "MacBook Pro"},
           {"Mac16,12", std::nullopt},
           {"MacBookPro11,5", "MacBook Pro"},
           {"MacBookAir10,1", "MacBook Air"},
           {"MacBook10,1", "MacBook"},
           {"Macmini9,1", "Mac mini"},
           {"MacMini8,1", "Mac mini"},
           {"iMac21,1", "iMac"},
           {"MacPro7,1", "Mac Pro"},
           {"20XWCTO1WW", std::nullopt}}) {
    EXPECT_EQ(MacHardwareIdentity::productFamily(model), family) << model;
  }
  EXPECT_EQ(MacHardwareIdentity::fallbackInches("Mac15,10"), "14");
  EXPECT_EQ(MacHardwareIdentity::fallbackInches("MacBookPro16,4"), "16");
  EXPECT_EQ(MacHardwareIdentity::fallbackInches("Mac15,1"), std::nullopt);
  EXPECT_EQ(MacHardwareIdentity::formatDisplayModel("MacBook Pro", "14"),
            "MacBook Pro \u00b7 14\"");
  EXPECT_EQ(MacHardwareIdentity::formatDisplayModel("iMac", std::string()), "iMac");
  EXPECT_EQ(MacHardwareIdentity::formatDisplayModel("iMac", std::nullopt), "iMac");
}

class MacHardwareIdentityFlowTests : public ::testing::Test {
 protected:
  testing::KernelTree tree;
  testing::TemporaryDirectory folder;
  NotificationCenter notifications;
  UserDefaults defaults{folder / "defaults.json", notifications};
  MainQueue mainQueue{std::make_shared<ManualClock>()};
  int updates = 0;

  void SetUp() override {
    tree.writeSys("class/dmi/id/product_name", "20XWCTO1WW\n");
    tree.writeSys("class/dmi/id/product_version", "ThinkPad X1 Carbon Gen 9\n");
    tree.writeSys("class/dmi/id/sys_vendor", "LENOVO\n");
    tree.writeProc("cpuinfo", "processor\t: 0\nmodel name\t: 11th Gen Intel(R) Core(TM) i7\n");
    tree.writeSys("class/drm/card0-eDP-1/edid", edid(309, 174));
  }

  std::unique_ptr<MacHardwareIdentity> makeIdentity() {
    auto identity = std::make_unique<MacHardwareIdentity>(tree.roots(), defaults, mainQueue);
    identity->setOnIdentityUpdated([this] { ++updates; });
    return identity;
  }

  void storeRecord(const std::string& json) {
    ASSERT_TRUE(defaults.set(MacHardwareIdentity::defaultsKey,
                             PropertyValue::Data(json.begin(), json.end())));
  }
};

TEST_F(MacHardwareIdentityFlowTests, TheQuickAnswerComesFirstAndTheRefreshReplacesIt) {
  const Identity thorough{"20XWCTO1WW", "LENOVO ThinkPad X1 Carbon Gen 9 \u00b7 14\"",
                          "11th Gen Intel(R) Core(TM) i7"};
  {
    auto identity = makeIdentity();
    EXPECT_EQ(identity->resolve(), (Identity{"20XWCTO1WW", "LENOVO ThinkPad X1 Carbon Gen 9",
                                             "11th Gen Intel(R) Core(TM) i7"}))
        << "the display's size comes with the thorough answer";
    identity->waitForRefresh();
    EXPECT_EQ(updates, 0) << "the callback runs on the main queue";
    mainQueue.drain();
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(identity->resolve(), thorough);
    EXPECT_EQ(identity->marketingName(""), thorough.displayModel);
    EXPECT_EQ(identity->marketingName("20XWCTO1WW"), thorough.displayModel);
    EXPECT_EQ(identity->marketingName("Mac15,3"), "MacBook Pro \u00b7 14\"");
    EXPECT_EQ(identity->marketingName("MacBookAir10,1"), "MacBook Air");
    EXPECT_EQ(identity->marketingName("21CBCTO1WW"), "21CBCTO1WW");
  }
  // The next launch starts from the stored thorough answer, and nothing changes.
  auto identity = makeIdentity();
  EXPECT_EQ(identity->resolve(), thorough);
  identity->waitForRefresh();
  mainQueue.drain();
  EXPECT_EQ(updates, 1);
}

TEST_F(MacHardwareIdentityFlowTests, AStoredRecordCountsOnlyForThisMachineAndWhole) {
  for (const std::string& json : {
           std::string(R"({"modelID":"Mac15,3","displayModel":"MacBook Pro","displayChip":"M3"})"),
           std::string(R"({"modelID":"20XWCTO1WW","displayModel":"Stored"})"),
           std::string(R"({"modelID":"20XWCTO1WW","displayModel":"Stored","displayChip":""})"),
           std::string(
               R"({"modelID":"20XWCTO1WW","displayModel":"Stored","displayChip":"x","n":1})"),
           std::string("not json"),
       }) {
    storeRecord(json);
    auto identity = makeIdentity();
    EXPECT_EQ(identity->resolve().displayModel, "LENOVO ThinkPad X1 Carbon Gen 9") << json;
    identity->waitForRefresh();
  }
  storeRecord(R"({"modelID":"20XWCTO1WW","displayModel":"Stored","displayChip":"Chip"})");
  auto identity = makeIdentity();
  EXPECT_EQ(identity->resolve(), (Identity{"20XWCTO1WW", "Stored", "Chip"}));
}

TEST_F(MacHardwareIdentityFlowTests, AMacsOwnIdentifierIsReadThroughTheTables) {
  testing::KernelTree mac;
  mac.writeSys("class/dmi/id/product_name", "MacBookPro16,1\n");
  MacHardwareIdentity identity(mac.roots(), defaults, mainQueue);
  (void)identity.resolve();
  identity.waitForRefresh();
  EXPECT_EQ(identity.resolve().displayModel, "MacBook Pro \u00b7 16\"");
}

TEST_F(MacHardwareIdentityFlowTests, AMachineWithoutDmiIsNamedAfterItsSystem) {
  // A virtual machine with neither DMI nor a device tree, as many clouds give.
  testing::KernelTree virtualMachine;
  virtualMachine.writeEtc("os-release",
                          "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
                          "NAME=\"Debian GNU/Linux\"\n");
  virtualMachine.writeProc("cpuinfo", "processor\t: 0\nmodel name\t: AMD EPYC 7B13\n");
  const Identity expected{"Debian GNU/Linux", "Debian GNU/Linux", "AMD EPYC 7B13"};
  {
    MacHardwareIdentity identity(virtualMachine.roots(), defaults, mainQueue);
    EXPECT_EQ(identity.resolve(), expected);
    identity.waitForRefresh();
    EXPECT_EQ(identity.resolve(), expected);
  }
  // A record an earlier build stored with a Mac's name does not come back.
  storeRecord(R"({"modelID":"Mac","displayModel":"Mac","displayChip":"AMD EPYC 7B13"})");
  MacHardwareIdentity identity(virtualMachine.roots(), defaults, mainQueue);
  EXPECT_EQ(identity.resolve(), expected);
  identity.waitForRefresh();

  testing::KernelTree empty;
  MacHardwareIdentity bare(empty.roots(), defaults, mainQueue);
  EXPECT_EQ(bare.resolve(), (Identity{"Linux", "Linux", "\u2014"}));
  bare.waitForRefresh();
}

}  // namespace
}  // namespace corvane
