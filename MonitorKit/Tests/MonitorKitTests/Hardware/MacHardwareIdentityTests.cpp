/*
 * Checks how a machine's model name and chip are worked out, first through the plain text and
 * table functions, then through the whole flow. In the flow an identity gives a quick answer, a
 * refresh replaces it with a thorough one, and the result is stored in the defaults for the next
 * identity. Tests therefore resolve, wait for the refresh, and drain the main queue before they
 * count update callbacks. The fixture's identities share one defaults store, so building a second
 * one acts like another launch.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <MonitorKit/Hardware/MacHardwareIdentity.hpp>
#include <PlatformKit/NotificationCenter.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "EdidBlock.hpp"
#include "SamplingHarness.hpp"

namespace corvane {
namespace {

using Identity = MacHardwareIdentity::Result;
using testing::edid;

TEST(MacHardwareIdentityTests, ModelTablesAndTexts) {
  // Outer white space and a leading "Apple" in either case are removed, and a dash stands in when
  // nothing is left. Other makers' names pass unchanged.
  for (const auto& [brand, chip] : std::vector<std::pair<std::string, std::string>>{
           {" Apple M2 Pro \n", "M2 Pro"},
           {"APPLE M1", "M1"},
           {"apple ", "\u2014"},
           {"", "\u2014"},
           {"Intel(R) Core(TM) i7-1165G7 @ 2.80GHz", "Intel(R) Core(TM) i7-1165G7 @ 2.80GHz"}}) {
    EXPECT_EQ(MacHardwareIdentity::shortChip(brand), chip) << brand;
  }
  // MacBookPro and MacBookAir also begin with MacBook, so a match on the short prefix must not win
  // over the longer ones. Numbered names such as Mac15,3 have no family in their text, and an
  // unlisted one gives no value.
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
  // Mac15,1 is the beginning of Mac15,10, so this fails if identifiers are compared by prefix
  // instead of as a whole.
  EXPECT_EQ(MacHardwareIdentity::fallbackInches("Mac15,1"), std::nullopt);
  EXPECT_EQ(MacHardwareIdentity::formatDisplayModel("MacBook Pro", "14"),
            "MacBook Pro \u00b7 14\"");
  // An empty size and a missing size are treated alike: no separator and no inch mark are added.
  EXPECT_EQ(MacHardwareIdentity::formatDisplayModel("iMac", std::string()), "iMac");
  EXPECT_EQ(MacHardwareIdentity::formatDisplayModel("iMac", std::nullopt), "iMac");
}

// Sets up a laptop with DMI data, a processor name and a built-in display. Tests that need another
// machine build their own tree but keep these defaults.
class MacHardwareIdentityFlowTests : public ::testing::Test {
 protected:
  testing::KernelTree tree;
  testing::TemporaryDirectory folder;
  NotificationCenter notifications;
  // The initializer uses folder and notifications, so this member must be declared after both.
  UserDefaults defaults{folder / "defaults.json", notifications};
  MainQueue mainQueue{std::make_shared<ManualClock>()};
  int updates = 0;

  void SetUp() override {
    tree.writeSys("class/dmi/id/product_name", "20XWCTO1WW\n");
    tree.writeSys("class/dmi/id/product_version", "ThinkPad X1 Carbon Gen 9\n");
    tree.writeSys("class/dmi/id/sys_vendor", "LENOVO\n");
    tree.writeProc("cpuinfo", "processor\t: 0\nmodel name\t: 11th Gen Intel(R) Core(TM) i7\n");
    // Taken as millimetres, 309 by 174 has a diagonal of about 354.6, or 13.96 inches, which gives
    // the 14 in the thorough name.
    tree.writeSys("class/drm/card0-eDP-1/edid", edid(309, 174));
  }

  // Every identity made here adds to the same counter, so a count runs on across simulated
  // launches.
  std::unique_ptr<MacHardwareIdentity> makeIdentity() {
    auto identity = std::make_unique<MacHardwareIdentity>(tree.roots(), defaults, mainQueue);
    identity->setOnIdentityUpdated([this] { ++updates; });
    return identity;
  }

  // The text is stored as raw bytes without parsing, which lets a test plant a broken record. A
  // failed assertion leaves only this helper, not the calling test.
  void storeRecord(const std::string& json) {
    ASSERT_TRUE(defaults.set(MacHardwareIdentity::defaultsKey,
                             PropertyValue::Data(json.begin(), json.end())));
  }
};

TEST_F(MacHardwareIdentityFlowTests, TheQuickAnswerComesFirstAndTheRefreshReplacesIt) {
  // The identifier is the DMI product name, while the shown name joins the vendor and the product
  // version.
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
    // An empty identifier means this machine, just as its own identifier does.
    EXPECT_EQ(identity->marketingName(""), thorough.displayModel);
    EXPECT_EQ(identity->marketingName("20XWCTO1WW"), thorough.displayModel);
    EXPECT_EQ(identity->marketingName("Mac15,3"), "MacBook Pro \u00b7 14\"");
    EXPECT_EQ(identity->marketingName("MacBookAir10,1"), "MacBook Air");
    // An identifier that no table knows comes back unchanged instead of taking this machine's
    // name.
    EXPECT_EQ(identity->marketingName("21CBCTO1WW"), "21CBCTO1WW");
  }
  // The next launch starts from the stored thorough answer, and nothing changes.
  auto identity = makeIdentity();
  EXPECT_EQ(identity->resolve(), thorough);
  identity->waitForRefresh();
  mainQueue.drain();
  // The second refresh reached the same result as the stored record, so no further update was
  // reported.
  EXPECT_EQ(updates, 1);
}

TEST_F(MacHardwareIdentityFlowTests, AStoredRecordCountsOnlyForThisMachineAndWhole) {
  // In turn: another machine's identifier, a missing chip, an empty chip, an extra key, and text
  // that is not JSON. Each must be refused as a whole, with no field taken over.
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
    // Finishing the refresh here keeps it from running into the record that the next pass stores.
    identity->waitForRefresh();
  }
  storeRecord(R"({"modelID":"20XWCTO1WW","displayModel":"Stored","displayChip":"Chip"})");
  auto identity = makeIdentity();
  // The stored name matches nothing in the tree, which proves that the answer came from the
  // record.
  EXPECT_EQ(identity->resolve(), (Identity{"20XWCTO1WW", "Stored", "Chip"}));
}

TEST_F(MacHardwareIdentityFlowTests, AMacsOwnIdentifierIsReadThroughTheTables) {
  testing::KernelTree mac;
  mac.writeSys("class/dmi/id/product_name", "MacBookPro16,1\n");
  MacHardwareIdentity identity(mac.roots(), defaults, mainQueue);
  (void)identity.resolve();
  identity.waitForRefresh();
  // This tree has no display, so the 16 inches must follow from the identifier.
  EXPECT_EQ(identity.resolve().displayModel, "MacBook Pro \u00b7 16\"");
}

TEST_F(MacHardwareIdentityFlowTests, AMachineWithoutDmiIsNamedAfterItsSystem) {
  // A virtual machine with neither DMI nor a device tree, as many clouds give.
  testing::KernelTree virtualMachine;
  virtualMachine.writeEtc("os-release",
                          "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
                          "NAME=\"Debian GNU/Linux\"\n");
  virtualMachine.writeProc("cpuinfo", "processor\t: 0\nmodel name\t: AMD EPYC 7B13\n");
  // The short NAME serves as both identifier and model name; PRETTY_NAME with its version is not
  // used here.
  const Identity expected{"Debian GNU/Linux", "Debian GNU/Linux", "AMD EPYC 7B13"};
  {
    MacHardwareIdentity identity(virtualMachine.roots(), defaults, mainQueue);
    EXPECT_EQ(identity.resolve(), expected);
    identity.waitForRefresh();
    EXPECT_EQ(identity.resolve(), expected);
  }
  // A record an earlier build stored with a Mac's name does not come back.
  storeRecord(R"({"modelID":"Mac","displayModel":"Mac","displayChip":"AMD EPYC 7B13"})");
  // The stored identifier "Mac" differs from the one now derived from the system, so the record is
  // refused like any other machine's.
  MacHardwareIdentity identity(virtualMachine.roots(), defaults, mainQueue);
  EXPECT_EQ(identity.resolve(), expected);
  identity.waitForRefresh();

  testing::KernelTree empty;
  MacHardwareIdentity bare(empty.roots(), defaults, mainQueue);
  // With no files at all the system name falls back to "Linux" and the chip to a dash.
  EXPECT_EQ(bare.resolve(), (Identity{"Linux", "Linux", "\u2014"}));
  bare.waitForRefresh();
}

}  // namespace
}  // namespace corvane
