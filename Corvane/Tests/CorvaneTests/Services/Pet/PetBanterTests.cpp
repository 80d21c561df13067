/*
 * Checks what the pet says: the fixed pools of lines, the lines built from findings and
 * measurements, and the choice made for a mood. The first two need only their arguments and are
 * compared with exact text. The mood choice also depends on random draws, a clock and a stored
 * time, which the fixture supplies so that a test controls them. A drama line stores the time it
 * was chosen, and later calls read it back, so the order of calls matters there.
 */
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include <PlatformKit/Clock.hpp>
#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/UserDefaults.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "Foundation/Format/Format.hpp"
#include "ScriptedRandomSource.hpp"
#include "Services/Pet/PetBanter.hpp"

namespace corvane {
namespace {

using enum PetBanterLanguage;
using namespace std::chrono_literals;

// Tests membership because a mood fixes the pool, while the draw decides which of its lines comes
// out.
bool contains(std::span<const std::string_view> pool, const std::string& line) {
  return std::ranges::find(pool, line) != pool.end();
}

TEST(PetBanterTests, PoolsHaveTheirSizesInBothLanguages) {
  struct Pool {
    const char* name;
    std::span<const std::string_view> (*lines)(PetBanterLanguage);
    std::size_t size;
  };
  const Pool pools[] = {
      {"statusTalk", PetBanter::statusTalk, 3},          {"statusHappy", PetBanter::statusHappy, 3},
      {"statusScan", PetBanter::statusScan, 4},          {"statusAlert", PetBanter::statusAlert, 5},
      {"statusIdle", PetBanter::statusIdle, 5},          {"drama", PetBanter::drama, 10},
      {"lineAISetupPool", PetBanter::lineAISetupPool, 5}};
  for (const Pool& pool : pools) {
    EXPECT_EQ(pool.lines(english).size(), pool.size) << pool.name;
    EXPECT_EQ(pool.lines(chinese).size(), pool.size) << pool.name;
  }
  // The sizes alone would not notice a changed or reordered line, so a few entries are pinned by
  // index.
  EXPECT_EQ(PetBanter::statusIdle(english)[3], "Computer\u2019s quiet, so am I.");
  EXPECT_EQ(PetBanter::statusIdle(chinese)[3], "电脑挺安静，我也歇会儿。");
  EXPECT_EQ(PetBanter::lineAISetupPool(english)[3],
            "Still here \u2014 no model yet. Settings \u2192 API Key.");
  EXPECT_EQ(PetBanter::lineAISetupPool(chinese)[2], "清理不用 AI；闲聊要 API Key，点我或进设置。");
  EXPECT_EQ(PetBanter::drama(english)[5], "Trash goes to the Bin \u2014 always.");
}

TEST(PetBanterTests, FindingLinesCutTitlesByCharacters) {
  // Titles of up to 22 characters stay whole; longer ones keep 20 and gain an ellipsis. The flag
  // emoji below is two code points but counts as one character: with 22 letters it makes 23, so 19
  // letters survive beside it. Surrounding whitespace is removed first.
  const std::string twentyTwo = "磁盘空间不足请尽快清理一些大文件和缓存数据哦";
  const std::string twentyThree = twentyTwo + "呀";
  struct Case {
    FindingSeverity severity;
    std::string title;
    PetBanterLanguage language;
    std::string expected;
  };
  const Case cases[] = {
      {FindingSeverity::info, " Disk\n", english, "FYI: Disk."},
      {FindingSeverity::warn, "Disk", english, "Just noting: Disk."},
      {FindingSeverity::high, "Disk", english, "Heads-up: Disk. Worth a quick look."},
      {FindingSeverity::info, "磁盘", chinese, "顺带说一声：磁盘。"},
      {FindingSeverity::warn, "磁盘", chinese, "提一句：磁盘，不急也行。"},
      {FindingSeverity::high, "磁盘", chinese, "有件事比较急：磁盘，有空点开看看？"},
      {FindingSeverity::info, twentyTwo, chinese, "顺带说一声：" + twentyTwo + "。"},
      {FindingSeverity::info, twentyThree, chinese,
       "顺带说一声：磁盘空间不足请尽快清理一些大文件和缓存数\u2026。"},
      {FindingSeverity::info, "\U0001F1E8\U0001F1F3" + std::string(22, 'a'), english,
       "FYI: \U0001F1E8\U0001F1F3" + std::string(19, 'a') + "\u2026."},
      {FindingSeverity::warn, "   ", english, "Just noting: ."},
  };
  for (const Case& c : cases) {
    DiagnosticFinding finding;
    finding.severity = c.severity;
    finding.title = c.title;
    EXPECT_EQ(PetBanter::line(finding, c.language), c.expected) << c.title;
  }
}

TEST(PetBanterTests, FactLinesAreBuiltExactly) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::string actual;
    std::string expected;
  };
  // For monitor pressure, a high first fraction (0.875 or 0.9) wins whatever the flag says. At 0.5
  // the flag decides between the memory line, which shows the second fraction, and a line without
  // a number. NaN does not count as high and prints as 0. A blank app name is replaced by a
  // general phrase.
  const Case cases[] = {
      {PetBanter::lineMonitorPressure(0.9, 0.9, true, english),
       "Your computer\u2019s been busy (~90%). Want to see who\u2019s working?"},
      {PetBanter::lineMonitorPressure(0.875, 0, false, chinese),
       "电脑有点忙（占用大约 88%），要看看是谁在跑吗？"},
      {PetBanter::lineMonitorPressure(0.5, 0.625, true, english),
       "Memory\u2019s a bit tight (~63%). Peek at what\u2019s running?"},
      {PetBanter::lineMonitorPressure(0.5, 0.625, true, chinese),
       "内存有点吃紧（大约 63%），要不要看一眼在跑什么？"},
      {PetBanter::lineMonitorPressure(0.5, 0.9, false, english),
       "Things feel a bit heavy \u2014 open Monitor when you can."},
      {PetBanter::lineMonitorPressure(0.5, 0.9, false, chinese),
       "电脑最近有点喘，要不要打开监控看看？"},
      {PetBanter::lineMonitorPressure(nan, nan, true, english),
       "Memory\u2019s a bit tight (~0%). Peek at what\u2019s running?"},
      {PetBanter::linePendingUninstall(" \n ", english),
       "Still one step left for an app \u2014 open Software when ready."},
      {PetBanter::linePendingUninstall("\t", chinese),
       "那个软件 这边还有一步，打开软件页就能接着弄。"},
      {PetBanter::linePendingUninstall(" Notes ", english),
       "Still one step left for Notes \u2014 open Software when ready."},
      {PetBanter::lineCleanup(1'500'000'000, english),
       "About " + Format::bytes(1.5e9) + " you could free up \u2014 want to open Cleanup?"},
      {PetBanter::lineCleanup(1'500'000'000, chinese),
       "大概有 " + Format::bytes(1.5e9) + " 能腾出来，要不要打开清理页瞅一眼？"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.actual, c.expected);
  }
  // Halves round away from zero: 62.5 gives 63, where rounding to even would give 62, and -0.5
  // gives -1. A small negative such as -0.1 must print as 0 without a sign, and values that are
  // not finite print as 0.
  const std::pair<double, const char*> percents[] = {{0.875, "88"},
                                                     {0.625, "63"},
                                                     {0.005, "1"},
                                                     {-0.005, "-1"},
                                                     {-0.001, "0"},
                                                     {nan, "0"},
                                                     {std::numeric_limits<double>::infinity(), "0"},
                                                     {1, "100"}};
  for (const auto& [fraction, text] : percents) {
    EXPECT_EQ(PetBanter::percent(fraction), text) << fraction;
  }
}

class PetMoodLineTests : public ::testing::Test {
 protected:
  std::string line(PetMood mood, std::int64_t highFindings = 0,
                   PetBanterLanguage language = english) {
    // Successive calls in a test share the fixture's draws, defaults and clock, so a time stored
    // by one call affects the next.
    return PetBanter::line(mood, highFindings, language, {random, defaults, clock});
  }
  double storedDramaAt() const { return defaults.real(PetBanter::lastDramaAtKey).valueOr(-1); }
  double nowSeconds() const {
    return std::chrono::duration<double>(clock.now().time_since_epoch()).count();
  }

  testing::TemporaryDirectory root;
  NotificationCenter notifications;
  // Built from root and notifications, so it must be declared after both; it is then also
  // destroyed before them.
  UserDefaults defaults{root / "defaults.json", notifications};
  ManualClock clock;
  testing::ScriptedRandomSource random;
};

TEST_F(PetMoodLineTests, EachMoodDrawsFromItsPool) {
  // No drama time is stored in this test, so the time gate stands open and only the draw holds
  // drama lines back: 0.99 is not below one half.
  random.setFallback(0.99);
  EXPECT_TRUE(contains(PetBanter::statusTalk(english), line(PetMood::talk)));
  EXPECT_TRUE(contains(PetBanter::statusScan(chinese), line(PetMood::scan, 0, chinese)));
  EXPECT_TRUE(contains(PetBanter::lineAISetupPool(english), line(PetMood::sleep)));
  // The alert mood uses the alert pool even with no high findings; the count matters for idle.
  for (const std::int64_t high : {0, 3}) {
    EXPECT_TRUE(contains(PetBanter::statusAlert(english), line(PetMood::alert, high)));
  }
  // Idle with high findings: below 0.55 gives an alert line, else the gate (closed by 0.99).
  random.push({0.5});
  EXPECT_TRUE(contains(PetBanter::statusAlert(english), line(PetMood::idle, 2)));
  random.push({0.6});
  EXPECT_TRUE(contains(PetBanter::statusIdle(english), line(PetMood::idle, 2)));
  EXPECT_TRUE(contains(PetBanter::statusHappy(english), line(PetMood::happy)));
  // The last line of a pool is reachable.
  random.push({1.0});
  // A draw of exactly 1.0 must still land inside the pool: scaled by three lines it would give
  // index 3, one past the end.
  EXPECT_EQ(line(PetMood::talk), PetBanter::statusTalk(english)[2]);
}

TEST_F(PetMoodLineTests, DramaLinesAreSpacedByTheStoredTime) {
  // A draw of 0 passes the one-half test, so from here the stored time alone decides unless a draw
  // is pushed.
  random.setFallback(0);
  // Absent: open; the choice stores the time.
  EXPECT_TRUE(contains(PetBanter::drama(english), line(PetMood::idle)));
  EXPECT_DOUBLE_EQ(storedDramaAt(), nowSeconds());
  // Idle and happy share one stored time, so both are held back at 299 s. Those refused calls must
  // not renew it, or the gate would not open one second later, at exactly 300 s.
  clock.advance(299s);
  EXPECT_TRUE(contains(PetBanter::statusIdle(english), line(PetMood::idle)));
  EXPECT_TRUE(contains(PetBanter::statusHappy(english), line(PetMood::happy)));
  clock.advance(1s);
  EXPECT_TRUE(contains(PetBanter::drama(chinese), line(PetMood::happy, 0, chinese)));
  // An open gate still needs a draw below one half.
  clock.advance(300s);
  // Exactly one half already fails, which shows that the comparison is strict.
  random.push({0.5});
  EXPECT_TRUE(contains(PetBanter::statusIdle(english), line(PetMood::idle)));

  // A time in the future keeps the gate closed until the clock passes it by 300 s.
  ASSERT_TRUE(
      defaults.set(PetBanter::lastDramaAtKey, PropertyValue(nowSeconds() + 1000)).hasValue());
  // The stored time lies 1000 s ahead, so the gate opens at 1000 + 300 = 1300 s; 1299 s is the
  // last closed second.
  clock.advance(1299s);
  EXPECT_TRUE(contains(PetBanter::statusIdle(english), line(PetMood::idle)));
  clock.advance(1s);
  EXPECT_TRUE(contains(PetBanter::drama(english), line(PetMood::idle)));
  // A stored value of another kind reads as 0, which opens the gate.
  ASSERT_TRUE(defaults.set(PetBanter::lastDramaAtKey, PropertyValue(std::string("x"))).hasValue());
  // The clock has not moved since the previous drama line, so the gate opens only because the text
  // replaced that line's time. Reading it as 0 suffices, as the clock has advanced 1900 s in this
  // test, well beyond 300.
  EXPECT_TRUE(contains(PetBanter::drama(english), line(PetMood::idle)));
}

}  // namespace
}  // namespace corvane
