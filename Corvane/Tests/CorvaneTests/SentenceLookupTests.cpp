// Texts keyed by a whole sentence: the table of the language in force, else the sentence itself,
// never the English table's text in the Chinese interface.
#include <string>

#include <gtest/gtest.h>

#include <PlatformKit/UserDefaults.hpp>

#include "Localization/L10n.hpp"
#include "Localization/SentenceText.hpp"

namespace corvane {
namespace {

class SentenceLookupTests : public ::testing::Test {
 protected:
  ~SentenceLookupTests() override { (void)UserDefaults::standard().remove("app.language"); }
  static void use(const char* language) {
    ASSERT_TRUE(UserDefaults::standard().set("app.language", language).hasValue());
  }
};

TEST_F(SentenceLookupTests, EachLanguageReadsItsOwnTableOrTheSentence) {
  constexpr std::string_view moves = "本次将移入废纸篓 %@；将继续保留 %@ 数据。";
  constexpr std::string_view english = "List %@ · this sheet %@";
  use("en");
  EXPECT_EQ(SentenceText::localized(moves, {"1 MB", "2 MB"}),
            "Moves 1 MB to the Trash; keeps 2 MB of data.");
  EXPECT_EQ(SentenceText::localized(english, {"3 GB", "2 GB"}), "List 3 GB · this sheet 2 GB");
  EXPECT_EQ(SentenceText::localized("%@ %@", {"Uninstall", "Foo"}), "Uninstall Foo");
  use("zh-Hans");
  EXPECT_EQ(SentenceText::localized(moves, {"1 MB", "2 MB"}),
            "本次将移入废纸篓 1 MB；将继续保留 2 MB 数据。");
  EXPECT_EQ(
      SentenceText::localized("共享 Group Container 不会自动处理；仍有其他 App 使用时必须保留。"),
      "共享 Group Container 不会自动处理；仍有其他 App 使用时必须保留。");
  EXPECT_EQ(SentenceText::localized("%@ %@", {"卸载", "Foo"}), "卸载 Foo");
}

}  // namespace
}  // namespace corvane
