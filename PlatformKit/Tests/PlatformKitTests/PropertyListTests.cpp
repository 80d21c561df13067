#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include <PlatformKit/PropertyList.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane {
namespace {

constexpr std::string_view infoPlist = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>CFBundleIdentifier</key><string>com.example.Editor</string>
  <key>CFBundleName</key><string>编辑器</string>
  <key>LSUIElement</key><true/>
  <key>Build</key><integer>-3</integer>
  <key>Scale</key><real>1.5</real>
  <key>Icon</key><data>AAEC/w==</data>
  <key>Released</key><date>2024-01-02T03:04:05Z</date>
  <key>Types</key><array><string>public.text</string><string>public.data</string></array>
</dict>
</plist>
)";

void expectEditorInfo(const PropertyValue& info) {
  EXPECT_EQ(info.stringMember("CFBundleIdentifier"), "com.example.Editor");
  EXPECT_EQ(info.stringMember("CFBundleName"), "编辑器");
  EXPECT_EQ(*info.member("LSUIElement")->boolean(), true);
  EXPECT_EQ(*info.member("Build")->integer(), -3);
  EXPECT_EQ(*info.member("Scale")->real(), 1.5);
  EXPECT_EQ(*info.member("Icon")->data(), (PropertyValue::Data{0, 1, 2, 255}));
  EXPECT_EQ(info.member("Released")->date()->time_since_epoch(),
            std::chrono::seconds(1'704'164'645));
  EXPECT_EQ(info.member("Types")->stringList(),
            (std::vector<std::string>{"public.text", "public.data"}));
  EXPECT_EQ(info.member("Missing"), nullptr);
  EXPECT_FALSE(info.stringMember("Build").has_value());
}

TEST(PropertyListTests, ReadsXml) {
  const Result<PropertyValue> info = PropertyList::parse(infoPlist);
  ASSERT_TRUE(info.hasValue()) << info.error().message;
  expectEditorInfo(*info);
}

TEST(PropertyListTests, BinaryFormRoundTripsThroughAFile) {
  const PropertyValue info = PropertyList::parse(infoPlist).value();
  const Result<std::string> binary = PropertyList::serialize(info, PropertyList::Format::binary);
  ASSERT_TRUE(binary.hasValue());
  ASSERT_TRUE(binary->starts_with("bplist00"));

  const testing::TemporaryDirectory root;
  const std::string file = root.writeFile("Editor.app/Contents/Info.plist", *binary);
  const Result<PropertyValue> reread = PropertyList::readFile(file);
  ASSERT_TRUE(reread.hasValue());
  expectEditorInfo(*reread);
  EXPECT_EQ(*reread, info);
}

TEST(PropertyListTests, RejectsTextThatIsNotAPropertyList) {
  for (const std::string_view bad :
       {std::string_view(), std::string_view("plain text"), std::string_view("bplist00\x01\x02"),
        std::string_view("<plist><dict><key>a</key>")}) {
    EXPECT_FALSE(PropertyList::parse(bad).hasValue()) << bad;
  }
  const Result<PropertyValue> missing = PropertyList::readFile("/nonexistent/Info.plist");
  ASSERT_FALSE(missing.hasValue());
  EXPECT_EQ(missing.error().domain, PlatformError::posixDomain);
}

}  // namespace
}  // namespace corvane
