/*
 * Covers how a machine's identifier, friendly name and host model are chosen from DMI files and
 * the device tree. A test often adds files to one tree step by step, so a later expectation
 * depends on the earlier writes and shows which source takes precedence.
 */
#include <string>

#include <gtest/gtest.h>

#include <MonitorKit/Hardware/DmiIdentity.hpp>

#include "SamplingHarness.hpp"

namespace corvane {
namespace {

TEST(DmiIdentityTests, TheModelIdentifierIsTheProductNameElseTheDeviceTreesModel) {
  testing::KernelTree tree;
  // The NUL is appended as a character because a literal converted to std::string would end at it.
  tree.writeSys("firmware/devicetree/base/model",
                std::string("Board \xff Rev 1.4") + '\0' + "trailing");
  EXPECT_EQ(DmiIdentity::modelIdentifier(tree.roots()), "Board \xEF\xBF\xBD Rev 1.4")
      << "up to the NUL, invalid bytes replaced";

  // The device tree's model is still there, so this shows that the product name wins.
  tree.writeSys("class/dmi/id/product_name", "ThinkPad X1 Carbon Gen 11\n");
  EXPECT_EQ(DmiIdentity::modelIdentifier(tree.roots()), "ThinkPad X1 Carbon Gen 11");
}

TEST(DmiIdentityTests, AnEmptyProductNameWithoutADeviceTreeIsNoIdentifier) {
  testing::KernelTree tree;
  // A lone newline is a file with no text, and it counts as no name.
  tree.writeSys("class/dmi/id/product_name", "\n");
  EXPECT_EQ(DmiIdentity::modelIdentifier(tree.roots()), std::nullopt);
  EXPECT_EQ(DmiIdentity::modelIdentifier(SystemRoots()), std::nullopt) << "unset roots";
}

TEST(DmiIdentityTests, TheMachineNameSkipsFirmwarePlaceholders) {
  testing::KernelTree tree;
  EXPECT_EQ(DmiIdentity::machineName(tree.roots()), std::nullopt);
  tree.writeSys("class/dmi/id/product_family", "To be filled by O.E.M.\n");
  // "1.0" is passed over as a name, so the product name is used; once the version holds a real
  // name, it comes before the product name.
  tree.writeSys("class/dmi/id/product_version", "1.0\n");
  tree.writeSys("class/dmi/id/product_name", "XPS 13 9310\n");
  EXPECT_EQ(DmiIdentity::machineName(tree.roots()), "XPS 13 9310");
  tree.writeSys("class/dmi/id/product_version", "ThinkPad X1 Carbon Gen 9\n");
  EXPECT_EQ(DmiIdentity::machineName(tree.roots()), "ThinkPad X1 Carbon Gen 9");
  for (const char* text : {"Default string", "System Product Name", " none ", "", "0123"}) {
    EXPECT_TRUE(DmiIdentity::isPlaceholder(text)) << text;
  }
}

TEST(DmiIdentityTests, TheHostModelIsTheFirmwaresNameWithItsMakerElseTheDeviceTrees) {
  testing::KernelTree tree;
  EXPECT_EQ(DmiIdentity::hostModel(tree.roots()), std::nullopt) << "no DMI, no device tree";
  // The length of 31 is 30 characters plus the closing NUL, which must not reach the result.
  tree.writeProc("device-tree/model", std::string("Raspberry Pi 4 Model B Rev 1.4\0", 31));
  EXPECT_EQ(DmiIdentity::hostModel(tree.roots()), "Raspberry Pi 4 Model B Rev 1.4");
  // From here the sysfs copy takes precedence over the one under proc.
  tree.writeSys("firmware/devicetree/base/model", std::string("Pine64 PinePhone\0", 17));
  EXPECT_EQ(DmiIdentity::hostModel(tree.roots()), "Pine64 PinePhone");
  tree.writeSys("class/dmi/id/product_name", "Standard PC (Q35 + ICH9, 2009)\n");
  EXPECT_EQ(DmiIdentity::hostModel(tree.roots()), "Standard PC (Q35 + ICH9, 2009)");
  tree.writeSys("class/dmi/id/sys_vendor", "QEMU\n");
  EXPECT_EQ(DmiIdentity::hostModel(tree.roots()), "QEMU Standard PC (Q35 + ICH9, 2009)");
  tree.writeSys("class/dmi/id/sys_vendor", "Framework\n");
  tree.writeSys("class/dmi/id/product_name", "Framework Laptop 13\n");
  EXPECT_EQ(DmiIdentity::hostModel(tree.roots()), "Framework Laptop 13")
      << "a name that begins with its maker keeps it once";
  // A placeholder maker is dropped rather than put before the product name.
  tree.writeSys("class/dmi/id/sys_vendor", "To be filled by O.E.M.\n");
  EXPECT_EQ(DmiIdentity::hostModel(tree.roots()), "Framework Laptop 13");
}

}  // namespace
}  // namespace corvane
