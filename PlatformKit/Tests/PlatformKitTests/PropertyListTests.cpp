/*
 * Runs property lists in XML and binary form through PropertyList and checks what is read, what is
 * refused and how a refusal is reported. One sample list goes through both forms and is judged by
 * the same expectations. Most other inputs are put together by hand or by helpers, to reach
 * nesting, expansion and broken texts. Refused content carries the property list error domain,
 * while a file that is not there keeps the posix one.
 */
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <PlatformKit/BundleInfo.hpp>
#include <PlatformKit/PropertyList.hpp>
#include <TestSupport/PropertyListFixtures.hpp>
#include <TestSupport/SeededFuzzing.hpp>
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

// Shared by the XML and the binary test; a new entry in infoPlist needs its line here, or only the
// whole-tree comparison of the round trip covers it.
void expectEditorInfo(const PropertyValue& info) {
  EXPECT_EQ(info.stringMember("CFBundleIdentifier"), "com.example.Editor");
  EXPECT_EQ(info.stringMember("CFBundleName"), "编辑器");
  EXPECT_EQ(*info.member("LSUIElement")->boolean(), true);
  EXPECT_EQ(*info.member("Build")->integer(), -3);
  EXPECT_EQ(*info.member("Scale")->real(), 1.5);
  EXPECT_EQ(*info.member("Icon")->data(), (PropertyValue::Data{0, 1, 2, 255}));
  // 2024-01-02 begins 1,704,153,600 seconds after 1970; 3 h 4 min 5 s add 11,045.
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
  // XML would read back as well, so the signature is checked to be sure the file really holds the
  // binary form.
  ASSERT_TRUE(binary->starts_with("bplist00"));

  const testing::TemporaryDirectory root;
  const std::string file = root.writeFile("Editor.app/Contents/Info.plist", *binary);
  const Result<PropertyValue> reread = PropertyList::readFile(file);
  ASSERT_TRUE(reread.hasValue());
  expectEditorInfo(*reread);
  EXPECT_EQ(*reread, info);
}

// Arrays nested `depth` deep as a binary property list: object i holds object i + 1, the last is
// empty; references and offsets are four bytes wide.
std::string nestedBinaryList(std::uint32_t depth) {
  // Highest byte first, as the format wants it: value 258 at width 4 gives 00 00 01 02.
  const auto bigEndian = [](std::string& out, std::uint64_t value, int width) {
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8) {
      out += static_cast<char>((value >> shift) & 0xFF);
    }
  };
  std::string bytes = "bplist00";
  std::vector<std::uint64_t> offsets;
  for (std::uint32_t object = 0; object <= depth; ++object) {
    // Offsets count from the first byte of the file, signature included, so object 0 lies at 8
    // and, at five bytes an array, object 1 at 13.
    offsets.push_back(bytes.size());
    if (object == depth) {
      // High nibble A marks an array and the low one is its element count: A0 is the empty end of
      // the chain, A1 holds the one reference that follows.
      bytes += static_cast<char>(0xA0);
    } else {
      bytes += static_cast<char>(0xA1);
      bigEndian(bytes, object + 1, 4);
    }
  }
  const std::uint64_t table = bytes.size();
  for (const std::uint64_t offset : offsets) {
    bigEndian(bytes, offset, 4);
  }
  // The trailer takes the last 32 bytes: six of filler, the two widths, then object count, root
  // object and table offset at eight bytes each. Depth 2 gives three objects, root 0 and a table
  // at 19.
  bytes += std::string(6, '\0');
  bytes += static_cast<char>(4);  // offset width
  bytes += static_cast<char>(4);  // reference width
  bigEndian(bytes, offsets.size(), 8);
  bigEndian(bytes, 0, 8);
  bigEndian(bytes, table, 8);
  return bytes;
}

std::string nestedXmlList(std::size_t depth) {
  std::string text = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
  for (std::size_t level = 0; level < depth; ++level) {
    text += "<array>";
  }
  for (std::size_t level = 0; level < depth; ++level) {
    text += "</array>";
  }
  return text + "</plist>";
}

// The parser recurses per level, so nesting is bounded before it sees the bytes; lists of a sane
// depth still read.
TEST(PropertyListTests, DeepNestingIsRefusedBeforeParsingInBothForms) {
  EXPECT_FALSE(PropertyList::parse(nestedBinaryList(100'000)));
  EXPECT_FALSE(PropertyList::parse(nestedXmlList(200'000)));
  for (const std::string& sane : {nestedBinaryList(200), nestedXmlList(200)}) {
    const Result<PropertyValue> parsed = PropertyList::parse(sane);
    ASSERT_TRUE(parsed) << parsed.error().message;
    EXPECT_EQ(parsed->kind(), PropertyValue::Kind::array);
  }
}

// The parser copies an object for every reference to it, so what is bounded is the size of the
// list with every reference followed, not the size of the file.
TEST(PropertyListTests, ListsThatExpandBeyondTheNodeBudgetAreRefused) {
  std::string manyElements = "<plist><array>";
  // With the enclosing array this makes 200,002 nodes without a shared reference, so the plain
  // count is bounded too.
  for (int element = 0; element < 200'001; ++element) {
    manyElements += "<true/>";
  }
  manyElements += "</array></plist>";
  // Nesting n stands for 2^(n+1) + 1 nodes, which is 262,145 for 17 and 33,554,433 for 24.
  const struct {
    const char* name;
    std::string bytes;
  } refused[] = {
      {"shared references, 2^25 nodes from 150 bytes", testing::sharedReferencePropertyList(24)},
      {"shared references just over the budget", testing::sharedReferencePropertyList(17)},
      {"more elements than the budget", manyElements},
  };
  for (const auto& [name, bytes] : refused) {
    const Result<PropertyValue> parsed = PropertyList::parse(bytes);
    ASSERT_FALSE(parsed) << name;
    EXPECT_EQ(parsed.error().domain, PropertyList::errorDomain) << name;
    EXPECT_EQ(parsed.error().message, "not a property list") << name;
  }

  // Shared references within the budget read as the tree they stand for.
  const Result<PropertyValue> shared = PropertyList::parse(testing::sharedReferencePropertyList(8));
  ASSERT_TRUE(shared) << shared.error().message;
  const PropertyValue* level = shared->member("Label");
  // Each step goes from an array to its first child; after eight steps `level` rests on the text
  // at the bottom. Comparing front with back shows that both references were followed.
  for (int depth = 0; depth < 8; ++depth) {
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(level->array()->size(), 2U);
    EXPECT_EQ(level->array()->front(), level->array()->back());
    level = &level->array()->front();
  }
  ASSERT_NE(level->string(), nullptr);
  EXPECT_EQ(*level->string(), "x");
}

TEST(PropertyListTests, BundleInfoRefusesAnExpandingInfoPlist) {
  const testing::TemporaryDirectory root;
  root.writeFile("Bomb.app/Contents/Info.plist", testing::sharedReferencePropertyList(24));
  EXPECT_FALSE(BundleInfo::infoDictionary(root / "Bomb.app"));
}

// Property lists come from any bundle on the machine. Mutations of real lists in both forms are
// read or refused, never more; whatever is read writes back and reads again.
TEST(PropertyListTests, MutatedListsAreReadOrRefusedAndWhatIsReadWritesBack) {
  const PropertyValue editor = PropertyList::parse(infoPlist).value();
  const std::vector<std::string> corpus = {
      std::string(infoPlist),
      PropertyList::serialize(editor, PropertyList::Format::binary).value(),
      testing::sharedReferencePropertyList(6),
      nestedBinaryList(12),
      nestedXmlList(12),
  };
  const testing::FuzzRun run = testing::fuzz(corpus, [](std::string_view input) {
    const Result<PropertyValue> parsed = PropertyList::parse(input);
    if (!parsed) {
      EXPECT_EQ(parsed.error().domain, PropertyList::errorDomain);
      return;
    }
    const Result<std::string> written =
        PropertyList::serialize(*parsed, PropertyList::Format::binary);
    // ASSERT returns from the callback alone: it ends this input, not the whole run.
    ASSERT_TRUE(written) << written.error().message;
    const Result<PropertyValue> reread = PropertyList::parse(*written);
    EXPECT_TRUE(reread) << reread.error().message;
  });
  EXPECT_GT(run.inputs, corpus.size());
}

// A binary list {key: value} whose two objects are given as their encoded bytes.
std::string binaryPair(const std::string& key, const std::string& value) {
  std::string bytes = "bplist00";
  // Offsets are one byte each, so signature, dictionary, key and value must stay below 256 bytes
  // together. Two four-byte texts put the objects at 8, 11 and 15 and the table at 19.
  const auto dictionary = static_cast<char>(bytes.size());
  // D1 is a dictionary of one pair, followed by the object numbers of its key, 1, and its value,
  // 2.
  bytes += std::string("\xD1\x01\x02", 3);
  const auto keyAt = static_cast<char>(bytes.size());
  bytes += key;
  const auto valueAt = static_cast<char>(bytes.size());
  bytes += value;
  const auto table = static_cast<char>(bytes.size());
  bytes += {dictionary, keyAt, valueAt};
  // Runs of zero bytes come from counted strings, as a literal would end at its first NUL. The
  // trailer reads: widths 1 and 1, three objects, root 0, then the table's offset.
  bytes += std::string(6, '\0') + "\x01\x01" + std::string(7, '\0') + "\x03" +
           std::string(8, '\0') + std::string(7, '\0') + table;
  return bytes;
}

// The parser aborts the whole process when asked for a text holding U+0000, and a text that is
// not UTF-8 can be neither shown nor written back: such lists are refused like any broken one.
TEST(PropertyListTests, TextsHoldingANullCharacterOrNotUtf8AreRefused) {
  // Marker 53 is an ASCII text of three characters. It stands apart from "abc" because a, b and c
  // are hex digits and would be taken into the escape.
  const std::string ascii(std::string("\x53") + "abc");
  // Marker 62 is a UTF-16 text of two units, here U+0063 and U+0000; without the length 5 the
  // string would end after the marker.
  const std::string utf16WithNull("\x62\x00\x63\x00\x00", 5);
  constexpr char nulInXml[] = "<plist><dict><key>a</key><string>b\0c</string></dict></plist>";
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"a UTF-16 value holding U+0000", binaryPair(ascii, utf16WithNull)},
      {"a UTF-16 key holding U+0000", binaryPair(utf16WithNull, ascii)},
      {"an XML text holding a NUL byte", std::string(nulInXml, sizeof nulInXml - 1)},
      {"an XML key that is not UTF-8", "<plist><dict><key>\xFF</key><true/></dict></plist>"},
      {"an XML text that is not UTF-8", "<plist><array><string>\xC3</string></array></plist>"},
  };
  for (const auto& [name, bytes] : cases) {
    const Result<PropertyValue> parsed = PropertyList::parse(bytes);
    ASSERT_FALSE(parsed) << name;
    EXPECT_EQ(parsed.error().message, "not a property list") << name;
  }
  // The same builder with plain texts is read, so the refusals of its lists above come from the
  // texts and not from the layout.
  const Result<PropertyValue> plain = PropertyList::parse(binaryPair(ascii, ascii));
  ASSERT_TRUE(plain) << plain.error().message;
  EXPECT_EQ(plain->stringMember("abc"), "abc");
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
