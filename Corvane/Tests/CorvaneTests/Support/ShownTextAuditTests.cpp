// The check every snapshot test runs over its pictures' texts: what it lets through as names,
// units and paths, and what it calls a text in the wrong language or a raw key.
#include <gtest/gtest.h>

#include "ShownTextAudit.hpp"

namespace corvane {
namespace {

using testing::ShownTextAudit::problem;

// An empty string from problem() means the text passes, and any other result names a fault. The
// tests therefore compare with the empty string and don't depend on the wording of a fault. One
// Chinese word inside an English sentence is enough to fail.
TEST(ShownTextAuditTests, TheEnglishInterfaceShowsNoChinese) {
  EXPECT_EQ(problem("Open Monitor", "en"), "");
  EXPECT_EQ(problem("Debian GNU/Linux · 12 GB free", "en"), "");
  EXPECT_NE(problem("去清理（预览）", "en"), "");
  EXPECT_NE(problem("Memory pressure is 偏高.", "en"), "");
  EXPECT_NE(problem("Zero KB，", "en"), "") << "a full-width comma is Chinese too";
  // The third argument lists names that may appear as they are. The same characters without it
  // would count as Chinese in the English interface.
  EXPECT_EQ(problem("中文", "en", {"中文"}), "") << "a name the fixture shows may stay";
}

TEST(ShownTextAuditTests, TheChineseInterfaceShowsNoEnglishWordsButNamesUnitsAndPaths) {
  struct Case {
    const char* text;
    bool fine;
  };
  // Neighbouring rows mark the borders of the rule: "零 KB" passes because KB is a unit, while
  // "Zero KB" fails on its first word.
  const Case cases[] = {
      {"磁盘快满了", true},
      {"零 KB", true},
      {"1.5 MB / 2 GB", true},
      {"12.4 MB/s", true},
      {"Debian GNU/Linux 12", true},
      {"Debian GNU/Linux 12 (bookworm)", false},
      {"~/.cache/mesa_shader_cache", true},
      {"/home/me/Downloads/setup.deb", true},
      {"CPU 42% · GPU 3% · RAM 8 GB", true},
      {"按 Ctrl+K 打开命令面板", true},
      {"Corvane 的 Mr. Tovik", true},
      {"org.mozilla.firefox", true},
      {"Wi-Fi · 5 GHz · -52 dBm", true},
      {"Zero KB", false},
      {"内存压力：warning。", false},
      {"Disk Image", false},
      {"Looking up…", false},
      {"默认 Default", false},
  };
  for (const Case& test : cases) {
    // Comparing the two booleans checks both directions, so a row fails if a fine text is rejected
    // or a faulty one is let through.
    EXPECT_EQ(problem(test.text, "zh-Hans").isEmpty(), test.fine) << test.text;
  }
  EXPECT_EQ(problem("Visual Studio Code 占用 3 GB", "zh-Hans", {"Visual Studio Code"}), "");
  // This release name fails in the table above and passes here only because the call lists it.
  EXPECT_EQ(problem("系统：Debian GNU/Linux 12 (bookworm)", "zh-Hans",
                    {"Debian GNU/Linux 12 (bookworm)"}),
            "")
      << "a release name the fixture shows";
}

// A key is caught both as the whole text and after other words, while dots inside a path don't
// make it a key.
TEST(ShownTextAuditTests, ARawTextKeyIsAFaultInEitherLanguage) {
  for (const char* language : {"en", "zh-Hans"}) {
    EXPECT_NE(problem("Mainly: diag.score.reason.cpu_high", language), "") << language;
    EXPECT_NE(problem("monitor.ip.probing", language), "") << language;
    EXPECT_EQ(problem("~/.config/pet.json", language), "") << language << ": a path";
  }
}

}  // namespace
}  // namespace corvane
