#include <gtest/gtest.h>

#include <PlatformKit/Text.hpp>

namespace corvane {
namespace {

TEST(TextTests, LowercasesAsciiAndUnicode) {
  EXPECT_EQ(Text::lowercased("/Users/Me/Library"), "/users/me/library");
  EXPECT_EQ(Text::lowercased("ÄRGER/Ωmega"), "ärger/ωmega");
  EXPECT_EQ(Text::lowercased("应用缓存"), "应用缓存");
}

TEST(TextTests, KeepsBytesThatAreNotUtf8) {
  const std::string mangled = std::string("A\xff") + "B\xc3";
  EXPECT_EQ(Text::lowercased(mangled), std::string("a\xff") + "b\xc3");
  EXPECT_NE(Text::lowercased("\xfe"), Text::lowercased("\xff"));
}

}  // namespace
}  // namespace corvane
