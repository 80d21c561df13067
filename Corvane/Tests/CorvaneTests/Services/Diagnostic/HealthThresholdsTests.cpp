// The shared volume and memory thresholds, and the counts a report gives of its findings.
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DiagnosticTestSupport.hpp"
#include "Services/Diagnostic/DiagnosticReport.hpp"
#include "Services/Diagnostic/HealthThresholds.hpp"

namespace corvane {
namespace {

using testing::diskVolume;

TEST(HealthThresholdsTests, SystemVolumeReadingsAgainstBothThresholds) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double infinity = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    DiskVolume volume;
    bool tight;
    bool critical;
  };
  // Both limits include their boundary: 24 GB free of 200 GB is exactly 0.88 used and tight, and
  // 80 GB free of 1 TB is exactly 0.92 and critical. A volume counts as the system's by its kind
  // or by the path "/", either being enough, while a completely full external volume counts for
  // neither test. Sizes that make no sense, such as a total of 0, negative free space, more free
  // than total, or values that are infinite or not numbers, answer false to both.
  const std::vector<Case> cases = {
      {"97.9 % used", diskVolume("R", "/", DiskVolumeKind::system, 1e12, 21e9), true, true},
      {"85 % used", diskVolume("R", "/", DiskVolumeKind::system, 1e12, 150e9), false, false},
      {"88.5 % used", diskVolume("R", "/", DiskVolumeKind::system, 1e12, 115e9), true, false},
      {"exactly 0.88 with 24 GB free", diskVolume("R", "/", DiskVolumeKind::system, 200e9, 24e9),
       true, false},
      {"under 20 GB free on a large disk",
       diskVolume("R", "/", DiskVolumeKind::system, 10e12, 19'999'999'999), true, true},
      {"exactly 0.92", diskVolume("R", "/", DiskVolumeKind::system, 1e12, 80e9), true, true},
      {"internal volume at /", diskVolume("R", "/", DiskVolumeKind::internalVol, 1e12, 10e9), true,
       true},
      {"system kind elsewhere", diskVolume("R", "/sysroot", DiskVolumeKind::system, 1e12, 10e9),
       true, true},
      {"external at another path", diskVolume("E", "/media/e", DiskVolumeKind::external, 1e12, 0),
       false, false},
      {"total 0", diskVolume("R", "/", DiskVolumeKind::system, 0, 0), false, false},
      {"free above total", diskVolume("R", "/", DiskVolumeKind::system, 1e12, 2e12), false, false},
      {"negative free", diskVolume("R", "/", DiskVolumeKind::system, 1e12, -1), false, false},
      {"infinite free", diskVolume("R", "/", DiskVolumeKind::system, 1e12, infinity), false, false},
      {"infinite total", diskVolume("R", "/", DiskVolumeKind::system, infinity, 1e9), false, false},
      {"not-a-number free", diskVolume("R", "/", DiskVolumeKind::system, 1e12, nan), false, false},
  };
  for (const Case& example : cases) {
    // The tight test takes a list and the critical one a single volume, hence the braces around
    // the volume here only.
    EXPECT_EQ(HealthThresholds::isSystemDiskTight({example.volume}), example.tight) << example.name;
    EXPECT_EQ(HealthThresholds::isSystemDiskCritical(example.volume), example.critical)
        << example.name;
  }
}

// The first system volume found decides, and later ones are not consulted: a roomy one at 50 %
// ahead of one at 99.9 % gives false. External volumes before it are skipped however full they
// are, and a list with no system volume is not tight.
TEST(HealthThresholdsTests, TightTestsTheFirstSystemVolumeOfTheList) {
  const DiskVolume fullExternal = diskVolume("E", "/media/e", DiskVolumeKind::external, 1e12, 1e9);
  const DiskVolume roomySystem = diskVolume("R", "/", DiskVolumeKind::system, 1e12, 500e9);
  const DiskVolume tightSystem = diskVolume("S", "/", DiskVolumeKind::system, 1e12, 1e9);
  EXPECT_FALSE(HealthThresholds::isSystemDiskTight({fullExternal, roomySystem}));
  EXPECT_TRUE(HealthThresholds::isSystemDiskTight({fullExternal, tightSystem}));
  EXPECT_FALSE(HealthThresholds::isSystemDiskTight({roomySystem, tightSystem}));
  EXPECT_FALSE(HealthThresholds::isSystemDiskTight({fullExternal}));
  EXPECT_FALSE(HealthThresholds::isSystemDiskTight({}));
}

TEST(HealthThresholdsTests, MemoryPressureIsElevatedAtWarningAndCritical) {
  // No memory reading at all counts as not elevated, the same answer as for an unknown level.
  EXPECT_FALSE(HealthThresholds::isMemoryPressureElevated(std::nullopt));
  for (const auto& [level, elevated] :
       std::vector<std::pair<MemoryPressure, bool>>{{MemoryPressure::unknown, false},
                                                    {MemoryPressure::normal, false},
                                                    {MemoryPressure::warning, true},
                                                    {MemoryPressure::critical, true}}) {
    RAMUsage ram;  // stale and empty: freshness is not the test's concern
    ram.pressure.value = level;
    EXPECT_EQ(HealthThresholds::isMemoryPressureElevated(ram), elevated) << rawValue(level);
  }
}

TEST(HealthThresholdsTests, AReportCountsItsHighAndWarnFindings) {
  DiagnosticReport report;
  EXPECT_EQ(report.highCount(), 0);
  EXPECT_EQ(report.warnCount(), 0);
  // A report made by default has not been scanned, which keeps its zero counts distinct from those
  // of a scan that found nothing.
  EXPECT_FALSE(report.wasScanned());
  // Two high, one warn and three info findings are mixed, so every severity has a different number
  // and counting the wrong one cannot pass.
  for (const FindingSeverity severity :
       {FindingSeverity::high, FindingSeverity::info, FindingSeverity::warn, FindingSeverity::info,
        FindingSeverity::high, FindingSeverity::info}) {
    DiagnosticFinding finding;
    finding.severity = severity;
    report.findings.push_back(finding);
  }
  EXPECT_EQ(report.highCount(), 2);
  EXPECT_EQ(report.warnCount(), 1);
}

}  // namespace
}  // namespace corvane
