// Every reader of property lists that come from outside refuses a small list whose shared
// references would expand into millions of nodes, instead of running out of memory on it.
#include <string>

#include <gtest/gtest.h>

#include <CleanupKit/Apps/AppOwnership.hpp>
#include <CleanupKit/Apps/Detail/ContainerMetadata.hpp>
#include <CleanupKit/CliTools/CliAgentDefinition.hpp>
#include <CleanupKit/Junk/Detail/WallpaperStore.hpp>
#include <TestSupport/PropertyListFixtures.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane {
namespace {

TEST(PropertyListReadersTests, AListThatExpandsBeyondTheBudgetIsRefusedByEveryReader) {
  const testing::TemporaryDirectory root;
  const std::string bomb = testing::sharedReferencePropertyList(24);

  EXPECT_FALSE(CliAgentDefinition::read(root.writeFile("ai.tool.plist", bomb), root.path()));

  root.writeFile("Container/" + std::string(AppOwnership::containerMetadataFileName), bomb);
  EXPECT_TRUE(Detail::metadataDictionary(root / "Container").empty());

  EXPECT_FALSE(Detail::readWallpaperProtection(root.writeFile("Store.plist", bomb)));
}

}  // namespace
}  // namespace corvane
