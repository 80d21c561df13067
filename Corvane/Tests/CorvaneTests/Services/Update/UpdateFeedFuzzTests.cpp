// The update feed and the metadata inside an update are outside bytes until the archive's
// signature holds, and the feed never is signed: mutated feeds give items or nothing, the newest
// item offered is always newer than the running version, and mutated metadata gives a version or
// nothing.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <TestSupport/SeededFuzzing.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "Services/Update/Appcast.hpp"
#include "Services/Update/UpdateArchiveVersion.hpp"

namespace corvane {
namespace {

const std::string sampleFeed =
    "<?xml version=\"1.0\"?>\n<rss version=\"2.0\" xmlns:corvane=\"" +
    std::string(Appcast::xmlNamespace) +
    "\"><channel><title>Corvane</title>"
    "<item><title>old</title><corvane:version>0.9</corvane:version>"
    "<enclosure url=\"https://updates.corvane.test/corvane/releases/old.zip\" length=\"1\"/></item>"
    "<item><title>new</title><corvane:version>2.0.1</corvane:version>"
    "<corvane:shortVersionString>2.0.1</corvane:shortVersionString><corvane:majorUpgrade/>"
    "<enclosure url=\"https://updates.corvane.test/corvane/releases/Corvane-2.0.1.zip\" "
    "length=\"4096\" corvane:edSignature=\"c2lnbmF0dXJl\"/></item>"
    "<item><corvane:version>3</corvane:version><corvane:informationOnly/></item>"
    "</channel></rss>";

const std::string sampleMetadata =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<component type=\"desktop-application\">\n"
    "  <id>zir.oruziru.rod</id>\n  <name>Corvane</name>\n  <releases>\n"
    "    <release version=\"2.0.1\" date=\"2025-01-01\"/>\n"
    "    <release version=\"1.0\" date=\"2024-01-01\"/>\n  </releases>\n</component>\n";

TEST(UpdateFeedFuzzTests, MutatedFeedsGiveItemsOrNothingAndOfferOnlyNewerVersions) {
  testing::fuzz({sampleFeed}, [](std::string_view input) {
    const auto items = Appcast::parse(input);
    if (!items) {
      return;
    }
    if (const auto newest = Appcast::newest(*items, "1.0")) {
      EXPECT_GT(Appcast::compareVersions(newest->item.version, "1.0"), 0) << newest->item.version;
    }
  });
}

TEST(UpdateFeedFuzzTests, MutatedMetadataGivesAVersionOrNothing) {
  const testing::TemporaryDirectory tree;
  testing::fuzz({sampleMetadata}, [&](std::string_view input) {
    tree.writeFile(UpdateArchiveVersion::metadataPath, input);
    if (const auto version = UpdateArchiveVersion::read(tree.path())) {
      EXPECT_FALSE(version->empty());
    }
  });
}

}  // namespace
}  // namespace corvane
