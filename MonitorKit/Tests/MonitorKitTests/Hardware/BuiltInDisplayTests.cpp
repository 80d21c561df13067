/*
 * Turns the size held in an EDID block into a diagonal and then into display text, and finds the
 * built-in panel in a fake sysfs tree. Blocks without a believable size must give nothing, and the
 * search then moves on to the next built-in connector.
 */
#include <cstdint>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <MonitorKit/Hardware/BuiltInDisplay.hpp>

#include "EdidBlock.hpp"
#include "SamplingHarness.hpp"

namespace corvane {
namespace {

using testing::edid;

// Passes the string's bytes as a view, so the block need only last for the call.
std::optional<double> diagonal(const std::string& block) {
  return BuiltInDisplay::edidDiagonalInches(
      {reinterpret_cast<const std::uint8_t*>(block.data()), block.size()});
}

TEST(BuiltInDisplayTests, TheBuiltInDisplaysSizeComesFromItsEdid) {
  // 309 by 174 mm has a diagonal of about 354.6 mm, or 13.96 inches, shown as "14".
  EXPECT_EQ(BuiltInDisplay::inchesText(*diagonal(edid(309, 174))), "14");
  EXPECT_EQ(BuiltInDisplay::inchesText(*diagonal(edid(294, 165))), "13.3");
  EXPECT_EQ(BuiltInDisplay::inchesText(*diagonal(edid(0, 0, 34, 19))), "15.3") << "centimetres";
  EXPECT_EQ(BuiltInDisplay::inchesText(*diagonal(edid(527, 296))), "23.8")
      << "no nominal size near";
  EXPECT_EQ(diagonal(edid(0, 0, 0, 0)), std::nullopt) << "no size given";
  EXPECT_EQ(diagonal(edid(0, 0, 16, 0)), std::nullopt) << "an aspect ratio, not a size";
  EXPECT_EQ(diagonal(edid(20, 10)), std::nullopt) << "implausibly small";
  EXPECT_EQ(diagonal(std::string(128, '\0')), std::nullopt) << "not EDID";
  EXPECT_EQ(diagonal(edid(309, 174).substr(0, 100)), std::nullopt) << "cut short";

  testing::KernelTree tree;
  EXPECT_EQ(BuiltInDisplay::inches(tree.roots()), std::nullopt) << "no drm at all";
  tree.writeSys("class/drm/card0-HDMI-A-1/edid", edid(600, 340));
  // Sizeless, so card1's 344 by 194 mm panel supplies the 15.6.
  tree.writeSys("class/drm/card0-eDP-1/edid", edid(0, 0, 0, 0));
  tree.writeSys("class/drm/card1-eDP-2/edid", edid(344, 194));
  tree.writeSys("class/drm/card1/uevent", "DEVTYPE=drm_minor\n");
  EXPECT_EQ(BuiltInDisplay::inches(tree.roots()), "15.6")
      << "external displays never count; a built-in one without a size is passed over";
}

}  // namespace
}  // namespace corvane
