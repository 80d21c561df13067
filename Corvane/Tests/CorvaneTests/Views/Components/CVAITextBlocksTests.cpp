#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Views/Components/CVAITextBlocks.hpp"

namespace corvane {
namespace {

using Block = CVAITextBlocks::Block;

Block labeled(std::string label, std::string body) {
  return Block{std::move(label), std::move(body)};
}

Block plain(std::string body) {
  return Block{std::nullopt, std::move(body)};
}

Block heading(std::string body) {
  return Block{std::nullopt, std::move(body), true};
}

// `count` copies of a character.
std::string repeated(const std::string& character, int count) {
  std::string text;
  for (int index = 0; index < count; ++index) {
    text += character;
  }
  return text;
}

TEST(CVAIResultCardTests, BothPrefixesGoInOrderAndOnlyAtTheStart) {
  EXPECT_EQ(CVAIResultCard::stripAIPrefix("  【AI】 [AI] 建议：清理缓存\n"), "建议：清理缓存");
  EXPECT_EQ(CVAIResultCard::stripAIPrefix("[AI]【AI】x"), "【AI】x");
  EXPECT_EQ(CVAIResultCard::stripAIPrefix("note [AI] x"), "note [AI] x");
  EXPECT_EQ(CVAITextBlocks::blocks(CVAIResultCard::stripAIPrefix("【AI】 [AI] 建议：清理缓存")),
            std::vector<Block>{labeled("建议", "清理缓存")});
}

TEST(CVAITextBlocksTests, LabelledLinesWinWhenTheyAreAtLeastHalf) {
  // 2 labelled of 3 lines: the free line is left out.
  EXPECT_EQ(CVAITextBlocks::blocks("风险：低\n空间：3 GB\n其他说明文字"),
            (std::vector<Block>{labeled("风险", "低"), labeled("空间", "3 GB")}));
  // 1 labelled of 3: every line expands on its own.
  EXPECT_EQ(CVAITextBlocks::blocks("风险：低\n第一行说明\n第二行说明"),
            (std::vector<Block>{labeled("风险", "低"), plain("第一行说明"), plain("第二行说明")}));
  // 2 labelled of 4 lines is half, rounded up: enough. 2 of 5 is not.
  EXPECT_EQ(CVAITextBlocks::blocks("a1：x\nb2：y\nfree\nmore").size(), 2U);
  EXPECT_EQ(CVAITextBlocks::blocks("a1：x\nb2：y\nfree\nmore\nstill").size(), 5U);
}

TEST(CVAITextBlocksTests, LinesAreCutAtLineBreaksAndTrimmedOfSpacesAndTabs) {
  EXPECT_EQ(CVAITextBlocks::blocks("\r\n  one\r\n\t\r\ntwo \u2028three\n"),
            (std::vector<Block>{plain("one"), plain("two"), plain("three")}));
  EXPECT_TRUE(CVAITextBlocks::blocks(" \n\t \r\n ").empty());
  EXPECT_TRUE(CVAITextBlocks::blocks("").empty());
}

TEST(CVAITextBlocksTests, LabelRules) {
  struct Case {
    std::string line;
    std::optional<Block> expected;
  };
  const std::vector<Case> cases = {
      {"1. 原因：磁盘快满", labeled("原因", "磁盘快满")},
      {"12) Cause: disk", labeled("Cause", "disk")},
      {"3、原因：x", labeled("原因", "x")},
      {"- 备注：x", labeled("备注", "x")},
      {"• 备注：x", labeled("备注", "x")},
      {"* 备注：x", labeled("备注", "x")},
      {"- 1. 原因：x", labeled("原因", "x")},
      // Unicode digits count as digits.
      {"٣. 原因：x", labeled("原因", "x")},
      // The fullwidth colon wins over an earlier ASCII one.
      {"10:30 说明：x", labeled("10:30 说明", "x")},
      {"备注:  x  ", labeled("备注", "x")},
      {"a：x", std::nullopt},
      {repeated("长", 12) + "：x", labeled(repeated("长", 12), "x")},
      {repeated("长", 13) + "：x", std::nullopt},
      // Characters, not bytes or code points: "é" written with a combining accent is one.
      {repeated("e\u0301", 12) + "：x", labeled(repeated("e\u0301", 12), "x")},
      {"e\u0301：x", std::nullopt},
      {"备注：", std::nullopt},
      {"no colon here", std::nullopt},
      {"https://example.org: see", std::nullopt},
      {"see //x: y", std::nullopt},
  };
  for (const Case& testCase : cases) {
    EXPECT_EQ(CVAITextBlocks::labeledBlock(testCase.line), testCase.expected) << testCase.line;
  }
}

TEST(CVAITextBlocksTests, AShortLineEndingInAColonHeadsTheLinesBelowIt) {
  struct Case {
    std::string line;
    std::optional<Block> expected;
  };
  const std::vector<Case> cases = {
      {"Largest categories:", heading("Largest categories:")},
      {"占用最多的分类：", heading("占用最多的分类：")},
      {"备注：", heading("备注：")},
      {"Next steps :", heading("Next steps :")},
      // A list row stays a row, whatever it ends in.
      {"- Largest categories:", std::nullopt},
      {"2. 分类：", std::nullopt},
      {":", std::nullopt},
      {"：", std::nullopt},
      {"Risk: low", std::nullopt},
      {"Open https://example.org/a:", std::nullopt},
      {repeated("x", 88) + ":", heading(repeated("x", 88) + ":")},
      {repeated("x", 89) + ":", std::nullopt},
  };
  for (const Case& testCase : cases) {
    EXPECT_EQ(CVAITextBlocks::headingBlock(testCase.line), testCase.expected) << testCase.line;
  }
  // The cleanup review's own summary: its heading is no row of the list it heads.
  EXPECT_EQ(CVAITextBlocks::blocks("I looked through the cleanup scan.\n3 items, 9 KB in all.\n"
                                   "Largest categories:\nTemporary Files · 9 KB\n"
                                   "Open Cleanup to review the items."),
            (std::vector<Block>{plain("I looked through the cleanup scan."),
                                plain("3 items, 9 KB in all."), heading("Largest categories:"),
                                plain("Temporary Files · 9 KB"),
                                plain("Open Cleanup to review the items.")}));
  // Headings never count as labelled lines.
  EXPECT_EQ(CVAITextBlocks::blocks("风险：低\n空间：\n说明："),
            (std::vector<Block>{labeled("风险", "低"), heading("空间："), heading("说明：")}));
}

TEST(CVAITextBlocksTests, AWebAddressBeforeTheColonStaysOneUnlabelledBlock) {
  EXPECT_EQ(CVAITextBlocks::blocks("http://example.org 打开后：查看"),
            std::vector<Block>{plain("http://example.org 打开后：查看")});
}

TEST(CVAITextBlocksTests, LongLinesSplitAtFullwidthSentenceMarksOnly) {
  const std::string first = repeated("字", 44);
  const std::string second = repeated("文", 44);
  // 89 characters, no colon: one block.
  const std::string line89 = first + repeated("x", 45);
  EXPECT_EQ(CVAITextBlocks::expandLongLine(line89), std::vector<Block>{plain(line89)});
  // 90 characters with two sentences: two blocks, each ending in "。".
  const std::string line90 = first + "。" + second + "！";
  EXPECT_EQ(CVAITextBlocks::expandLongLine(line90),
            (std::vector<Block>{plain(first + "。"), plain(second + "。")}));
  // "？" and "；" split too, and empty pieces are dropped.
  EXPECT_EQ(CVAITextBlocks::expandLongLine(first + "？？ " + second + "；").size(), 2U);
  // ASCII full stops never split.
  const std::string ascii = repeated("Sentence one. ", 8);
  EXPECT_EQ(CVAITextBlocks::expandLongLine(ascii), std::vector<Block>{plain(ascii)});
  // One sentence only: the whole line, unchanged.
  const std::string single = repeated("字", 95) + "。";
  EXPECT_EQ(CVAITextBlocks::expandLongLine(single), std::vector<Block>{plain(single)});
}

TEST(CVAITextBlocksTests, ASingleLineIsExpandedWhole) {
  const std::string text = repeated("字", 50) + "。" + repeated("文", 50) + "。";
  EXPECT_EQ(
      CVAITextBlocks::blocks("  " + text + "\n"),
      (std::vector<Block>{plain(repeated("字", 50) + "。"), plain(repeated("文", 50) + "。")}));
  EXPECT_EQ(CVAITextBlocks::blocks("建议：清理缓存"),
            std::vector<Block>{labeled("建议", "清理缓存")});
}

}  // namespace
}  // namespace corvane
