// The uninstall preview's row notes in each interface language: the engine's fixed Chinese notes
// and its text keys both become the key's text, so no Chinese reaches the English interface.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <PlatformKit/UserDefaults.hpp>

#include "Foundation/Localization/ResidualNoteL10n.hpp"

namespace corvane {
namespace {

bool hasChinese(const std::string& text) {
  for (std::size_t index = 0; index < text.size(); ++index) {
    const auto lead = static_cast<unsigned char>(text[index]);
    if (lead >= 0xE3 && lead <= 0xE9) {
      return true;
    }
  }
  return false;
}

class ResidualNoteL10nTests : public ::testing::Test {
 protected:
  ~ResidualNoteL10nTests() override { (void)UserDefaults::standard().remove("app.language"); }
  static void use(const char* language) {
    ASSERT_TRUE(UserDefaults::standard().set("app.language", language).hasValue());
  }
};

TEST_F(ResidualNoteL10nTests, EveryNoteOfThePreviewHasATextInBothLanguages) {
  const std::vector<std::string> notes = {
      "主程序包 · 卸掉后应用不可用（默认勾选 · 进废纸篓）",
      "偏好设置 · 默认保留",
      "沙盒容器 · 默认保留",
      "容器 · 可能含用户数据 · 默认保留",
      "关联文件 · 默认保留",
      "WebKit 数据",
      "uninstall.note.app_data_folder",
      "uninstall.note.launcher",
  };
  for (const std::string& note : notes) {
    SCOPED_TRACE(note);
    const std::optional<std::string> key = noteKey(note);
    ASSERT_TRUE(key.has_value());
    use("en");
    const std::string english = localizedNote(note);
    EXPECT_FALSE(english.empty());
    EXPECT_NE(english, *key) << "the key has an English text";
    EXPECT_FALSE(hasChinese(english)) << english;
    use("zh-Hans");
    const std::string chinese = localizedNote(note);
    EXPECT_NE(chinese, *key) << "the key has a Chinese text";
    EXPECT_TRUE(hasChinese(chinese)) << chinese;
  }
  // The engine's own Chinese notes stay as they are in the Chinese interface.
  EXPECT_EQ(localizedNote("偏好设置 · 默认保留"), "偏好设置 · 默认保留");
}

TEST_F(ResidualNoteL10nTests, AnUnknownNoteShowsAsWrittenUnlessItIsChineseInEnglish) {
  use("en");
  EXPECT_EQ(localizedNote("Saved games"), "Saved games");
  EXPECT_EQ(localizedNote("Écrire"), "Écrire");
  EXPECT_EQ(localizedNote("未知的备注"), "");
  EXPECT_EQ(localizedNote(""), "");
  use("zh-Hans");
  EXPECT_EQ(localizedNote("未知的备注"), "未知的备注");
}

}  // namespace
}  // namespace corvane
