/*
 * Covers the way from the residual rows of an application to a finished uninstall: first the
 * conversion of one row into a cleanable item, then a run started through the service. The
 * conversion is a static call that needs just a row, an application and the context. The run uses
 * a real executor on a fixture machine built in the same temporary folder, and its result comes
 * back through a callback, so the test has to pump before it can check anything.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <PlatformKit/FileSystem.hpp>

#include "SoftwareServiceTestSupport.hpp"
#include "UninstallExecutorFixture.hpp"

namespace corvane::testing {
namespace {

using Strings = std::vector<std::string>;

class SoftwareServiceUninstallTests : public SoftwareServiceFixture {};

TEST_F(SoftwareServiceUninstallTests, ARowBecomesASelectedCautionItemOfTheTemporaryCategory) {
  const InstalledApp app("Foo", "com.example.foo", "/Applications/Foo.app", "1", 1, 0, false, true);
  const ResidualItem row("row", root / "home/Library/Caches/com.example.foo", ResidualKind::cache,
                         42, true, "Caches of Foo");
  const CleanableItem item = SoftwareService::uninstallItem(row, app, context);
  // The row's own id is not carried over to the item.
  EXPECT_NE(item.id, "row");
  EXPECT_EQ(item.name, "com.example.foo");
  EXPECT_EQ(item.path, row.path);
  EXPECT_EQ(item.bytes, 42u);
  EXPECT_EQ(item.category, CleanupCategory::temp);
  EXPECT_TRUE(item.isSelected);
  EXPECT_EQ(item.appName, std::optional<std::string>("Foo"));
  EXPECT_EQ(item.displayTitle, "com.example.foo");
  EXPECT_EQ(item.whatIsIt, "Caches of Foo");
  EXPECT_EQ(item.ifCleaned, "移入废纸篓，可还原");
  EXPECT_EQ(item.risk, CleanupRisk::caution);
  EXPECT_FALSE(item.isLowRiskBulkEligible);
  EXPECT_FALSE(item.parentPath.has_value());

  // Same kind and same folder as above, but another file name: the risk becomes rebuild and the
  // item bulk eligible, so caution is not a fixed value for rows.
  const ResidualItem system("row", root / "home/Library/Caches/com.apple.foo", ResidualKind::cache,
                            1, true, "");
  const CleanableItem refined = SoftwareService::uninstallItem(system, app, context);
  EXPECT_EQ(refined.risk, CleanupRisk::rebuild);
  EXPECT_TRUE(refined.isLowRiskBulkEligible);
}

TEST_F(SoftwareServiceUninstallTests,
       OnlySelectedRowsWithoutARetentionReasonMoveAndTheResultArrivesOnTheMainQueue) {
  UninstallFixture machine(root);
  const std::string bundle = machine.makeFooApp(machine.apps.homeApplications());
  const std::string data = machine.residual("Foo");
  const std::string unselected = machine.residual("Foo Old");
  const std::string retained = machine.residual("Foo Shared");
  UninstallExecutor executor(machine.configuration());
  const InstalledApp app = machine.appAt(bundle, "com.example.foo");
  // Rows 1 and 2 should move. Row 3 is not selected, and row 4 is selected but carries a retention
  // reason, which outweighs the selection.
  const std::vector<ResidualItem> rows = {
      ResidualItem("1", bundle, ResidualKind::appBundle, 100, true, ""),
      ResidualItem("2", data, ResidualKind::support, 10, true, ""),
      ResidualItem("3", unselected, ResidualKind::support, 10, false, ""),
      ResidualItem("4", retained, ResidualKind::support, 10, true, "", "container_shared"),
  };
  // Stays empty until the callback has run, which is what the pump waits for.
  std::optional<CleanupResult> result;
  service().uninstall(app, rows, false, executor,
                      [&result](CleanupResult delivered) { result = std::move(delivered); });
  ASSERT_TRUE(pumpUntil([&result] { return result.has_value(); }));
  EXPECT_EQ(result->trashedPaths, (Strings{bundle, data}))
      << ::testing::PrintToString(result->errors);
  // 100 for the bundle plus 10 for its data; the 10 of the selected but retained row are not
  // counted.
  EXPECT_EQ(result->movedToTrashBytes, 110u);
  EXPECT_TRUE(FileSystem::exists(unselected));
  EXPECT_TRUE(FileSystem::exists(retained));
}

}  // namespace
}  // namespace corvane::testing
