/*
 * Checks the preview step that takes the matcher's rows and decides which containers have to be
 * kept. Each test builds a bundle and some data in a temporary home, runs the preview with a
 * counting signature reader, and looks at the retention reasons on the rows. Without containers
 * the result equals an enhanced search by the matcher, apart from the ids.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <CleanupKit/Uninstall/ResidualPreview.hpp>
#include <CleanupTestSupport/AppFixture.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane {
namespace {

using testing::AppFixture;
using testing::TemporaryDirectory;

constexpr std::string_view bundleID = "com.example.tool";

class ResidualPreviewTests : public ::testing::Test {
 protected:
  // The order of these members matters: fixture is built from root, and bundle is created through
  // fixture.
  TemporaryDirectory root;
  AppFixture fixture{root};
  std::string bundle = fixture.makeApp(fixture.applications(), "Tool.app", bundleID);
  int signatureReads = 0;

  [[nodiscard]] InstalledApp app(bool canTrashAppBundle = true) const {
    return InstalledApp("Tool", std::string(bundleID), bundle, "1.0", 8192, 0, false,
                        canTrashAppBundle);
  }
  // The reader finds no signature and only counts how often it is asked. The count carries over
  // from one preview to the next within a test.
  std::vector<ResidualItem> preview(const InstalledApp& target) {
    return ResidualPreview::findResiduals(
        target,
        [this](std::string_view) -> std::optional<UninstallTargetIdentity::Signature> {
          ++signatureReads;
          return std::nullopt;
        },
        {}, fixture.context);
  }
  // The application's own sandbox container, recording the bundle as its original location.
  std::string ownContainer() const {
    const std::string path = fixture.homePath("Library/Containers/com.example.tool");
    const PropertyValue::Dictionary validation{
        {"signingIdentifier", std::string(bundleID)},
        {"SandboxProfileDataValidationParametersKey",
         PropertyValue::Array{
             PropertyValue::Dictionary{{"application_bundle", bundle + "/Contents/MacOS/Tool"}}}}};
    fixture.writeContainerMetadata(
        path, {{"MCMMetadataIdentifier", std::string(bundleID)},
               {"MCMMetadataInfo",
                PropertyValue::Dictionary{{"SandboxProfileDataValidationInfo", validation}}}});
    root.writeFile("home/Library/Containers/com.example.tool/Data/file", "data");
    return path;
  }
  // Returns a reference into the given vector, so callers keep the rows in a variable first. A
  // missing row is recorded as a failure, and the static empty item lets the test carry on with a
  // valid reference.
  static const ResidualItem& rowAt(const std::vector<ResidualItem>& rows, const std::string& path) {
    for (const ResidualItem& row : rows) {
      if (row.path == path) {
        return row;
      }
    }
    ADD_FAILURE() << "no row for " << path;
    static const ResidualItem none;
    return none;
  }
};

TEST_F(ResidualPreviewTests, WithoutContainersTheMatchersRowsComeBackUntouched) {
  root.writeFile("home/Library/Caches/com.example.tool/a", std::string(100, 'x'));
  root.writeFile("home/Library/Logs/com.example.tool/a", std::string(10, 'x'));
  const std::vector<ResidualItem> rows = preview(app());
  const std::vector<ResidualItem> matched = ResidualMatcher::findResiduals(
      app(), ResidualMatchSensitivity::enhanced, {}, fixture.context);
  ASSERT_EQ(rows.size(), 3U);
  ASSERT_EQ(rows.size(), matched.size());
  for (std::size_t index = 0; index < rows.size(); ++index) {
    ResidualItem same = matched[index];
    // Both searches make their own ids, so the id is copied over before the whole rows are
    // compared.
    same.id = rows[index].id;
    EXPECT_EQ(rows[index], same);
    EXPECT_NE(rows[index].id, matched[index].id);
  }
  EXPECT_EQ(signatureReads, 0);
}

TEST_F(ResidualPreviewTests, AGroupContainerIsSharedAndCannotBeSelected) {
  const std::string group = root.makeFolder("home/Library/Group Containers/com.example.tool");
  const std::vector<ResidualItem> rows = preview(app());
  const ResidualItem& row = rowAt(rows, group);
  EXPECT_EQ(row.kind, ResidualKind::containers);
  // The group folder bears the application's exact identifier and is still held back, because
  // group containers count as shared.
  EXPECT_EQ(row.retentionReason, "container_shared");
  EXPECT_FALSE(row.isSelected);
  EXPECT_FALSE(row.canSelect());
  // Only a sandbox container path makes the identity read signatures.
  EXPECT_EQ(signatureReads, 0);
}

TEST_F(ResidualPreviewTests, TheOwnContainerGoesOnlyWhenTheBundleItselfCanGo) {
  const std::string container = ownContainer();
  const std::vector<ResidualItem> rows = preview(app(true));
  const ResidualItem& row = rowAt(rows, container);
  // No reason to keep it, even though the reader returned no signature. It can be selected but
  // starts unselected, as containers do by default.
  EXPECT_EQ(row.retentionReason, std::nullopt);
  EXPECT_TRUE(row.canSelect());
  EXPECT_FALSE(row.isSelected);
  EXPECT_EQ(row.note, "沙盒容器 · 默认保留");
  EXPECT_TRUE(rowAt(rows, bundle).isSelected);

  // Read before the second preview, which could raise the count.
  EXPECT_EQ(signatureReads, 1);
  // The same container on disk, but now the bundle cannot be moved to the trash. The application
  // stays, so its container counts as in use.
  const std::vector<ResidualItem> keptRows = preview(app(false));
  const ResidualItem& kept = rowAt(keptRows, container);
  EXPECT_EQ(kept.retentionReason, "container_in_use");
  EXPECT_FALSE(kept.canSelect());
}

TEST_F(ResidualPreviewTests, TwoPreviewsNeverShareARow) {
  ownContainer();
  const std::vector<ResidualItem> first = preview(app());
  const std::vector<ResidualItem> second = preview(app());
  ASSERT_EQ(first.size(), second.size());
  for (std::size_t index = 0; index < first.size(); ++index) {
    EXPECT_EQ(first[index].path, second[index].path);
    EXPECT_EQ(first[index].bytes, second[index].bytes);
    // Path and size agree, so it is the new id that makes the rows differ. The container created
    // above brings the rows handled by the preview itself under the same rule.
    EXPECT_NE(first[index], second[index]);
  }
}

}  // namespace
}  // namespace corvane
