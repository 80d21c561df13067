// The selection of a cleanup preview: what each bulk operation selects, that risk skip is never
// selected, the guards of the bulk operations and the summaries the page shows.
#include <chrono>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CleanupServiceTestSupport.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using Property = CleanupService::Property;

class CleanupServiceSelectionTests : public testing::CleanupServiceFixture {
 protected:
  // A preview of two categories: a low-risk folder with a low-risk item inside it, a caution
  // item, a skip item, and in the logs a low-risk item.
  void scanPreview() {
    CleanableItem folder = lowRisk(item("folder", "caches/app", 1000));
    CleanableItem inner = lowRisk(item("inner", "caches/app/inner", 300));
    CleanableItem caution = item("caution", "caches/tool", 50, CleanupRisk::caution);
    CleanableItem skipped = item("skipped", "caches/busy", 70, CleanupRisk::skip);
    CleanableItem log = lowRisk(item("log", "logs/app", 5));
    scanner.add({{group(CleanupCategory::userCache, {folder, inner, caution, skipped}),
                  group(CleanupCategory::userLogs, {log})}});
    ASSERT_TRUE(scan());
  }

  static CleanableItem lowRisk(CleanableItem item) {
    item.isLowRiskBulkEligible = true;
    return item;
  }

  std::vector<std::string> selectedIDs() {
    std::vector<std::string> ids;
    for (const CleanableItem& entry : service().allItems()) {
      if (entry.isSelected) {
        ids.push_back(entry.id);
      }
    }
    return ids;
  }

  // How often the groups were published while `action` ran.
  int groupPublications(const std::function<void()>& action) {
    int count = 0;
    const Connection observer = service().changed().connect(
        [&count](Property property) { count += property == Property::groups ? 1 : 0; });
    action();
    return count;
  }
};

TEST_F(CleanupServiceSelectionTests, BulkOperationsNeverSelectSkipItems) {
  scanPreview();
  EXPECT_EQ(service().selectableCount(), 4);
  EXPECT_EQ(service().lowRiskCount(), 3);
  // The folder's contents are part of the folder's bytes.
  EXPECT_EQ(service().lowRiskBytes(), 1005u);

  service().setAllSelected(true);
  EXPECT_THAT(selectedIDs(), ElementsAre("folder", "inner", "caution", "log"));
  EXPECT_TRUE(service().allSelectableSelected());
  EXPECT_EQ(service().selectedCount(), 4);
  EXPECT_EQ(service().selectedBytes(), 1055u);

  service().setAllSelected(false, CleanupCategory::userCache);
  EXPECT_THAT(selectedIDs(), ElementsAre("log"));
  service().setAllSelected(true, CleanupCategory::userCache);
  EXPECT_THAT(selectedIDs(), ElementsAre("folder", "inner", "caution", "log"));

  service().setSelected("skipped", true);
  EXPECT_FALSE(service().isItemSelected("skipped"));
  EXPECT_TRUE(service().isItemSelected("caution"));
  EXPECT_FALSE(service().isItemSelected("not-in-the-preview"));
}

TEST_F(CleanupServiceSelectionTests, LowRiskOnlyKeepsWhatElseWasChosen) {
  scanPreview();
  service().setSelected("caution", true);
  service().selectLowRiskOnly();
  // The caution item stays as the user left it.
  EXPECT_THAT(selectedIDs(), ElementsAre("folder", "inner", "caution", "log"));
  EXPECT_EQ(service().selectedBytes(), 1055u);

  service().setSelected("caution", false);
  service().selectLowRiskOnly();
  EXPECT_THAT(selectedIDs(), ElementsAre("folder", "inner", "log"));
  EXPECT_FALSE(service().allSelectableSelected());

  service().clearAllSelection();
  EXPECT_THAT(selectedIDs(), ::testing::IsEmpty());
  EXPECT_EQ(service().selectedBytes(), 0u);
  EXPECT_EQ(groupPublications([&] { service().clearAllSelection(); }), 0);
  EXPECT_EQ(groupPublications([&] { service().selectLowRiskOnly(); }), 1);
}

TEST_F(CleanupServiceSelectionTests, SelectAllWaitsForAnEditablePreview) {
  const std::vector<std::pair<std::string, std::function<void()>>> blockers = {
      {"enriching", [this] { (void)service().beginAIEnrichment("ai.review"); }},
      {"expired", [this] { clock->advance(600s); }},
      // The groups a running scan has delivered are shown but cannot be selected.
      {"scanning",
       [this] {
         scanner.add({{group(CleanupCategory::userCache, {item("arriving", "new")}),
                       testing::ScriptedScanner::Hold{}}});
         service().startScan({.force = true});
         ASSERT_TRUE(pumpUntil([&] { return scanner.isHolding() && !groupIDs().empty(); }));
         queue.drain();
       }},
  };
  for (const auto& [name, block] : blockers) {
    SCOPED_TRACE(name);
    service().reset();
    scanPreview();
    ASSERT_TRUE(service().canEditSelection());
    block();
    EXPECT_FALSE(service().canEditSelection());
    service().setAllSelected(true);
    EXPECT_THAT(selectedIDs(), ::testing::IsEmpty());
    EXPECT_EQ(service().selectedCount(), 0);
    service().cancelScan();
  }
}

TEST_F(CleanupServiceSelectionTests, AllSelectableSelectedNeedsASelectableItem) {
  EXPECT_FALSE(service().allSelectableSelected());
  scanner.add({{group(CleanupCategory::userCache, {item("busy", "a", 10, CleanupRisk::skip)})}});
  ASSERT_TRUE(scan());
  service().setAllSelected(true);
  EXPECT_FALSE(service().allSelectableSelected());
  EXPECT_EQ(service().selectableCount(), 0);
  EXPECT_EQ(service().selectedCount(), 0);
}

}  // namespace
}  // namespace corvane
