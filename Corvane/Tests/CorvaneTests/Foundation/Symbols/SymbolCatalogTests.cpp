// The symbol catalog against the code and the icon package: every symbol name a view draws, in
// C++ or QML, and every name an engine hands over has a mapping; every mapping's icon is built in
// and paints; and the painting is a template in the tint.
#include <QColor>
#include <QImage>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include <CleanupKit/Model/CleanupCategory.hpp>
#include <PlatformKit/RawRepresentable.hpp>

#include "Foundation/Symbols/SymbolCatalog.hpp"
#include "Foundation/Symbols/SymbolRenderer.hpp"
#include "Tests/CorvaneTests/Support/AppTestSupport.hpp"

namespace corvane {
namespace {

// Symbol names that engines hand to the views, with where they come from.
std::map<std::string, std::string> symbolsFromEngines() {
  std::map<std::string, std::string> names;
  for (const CleanupCategory category : allCases<CleanupCategory>()) {
    names.emplace(systemImage(category),
                  "CleanupCategory " + std::string(rawValue(category)) + " systemImage");
  }
  return names;
}

// Where each symbol literal is used, "file:line": QML properties `symbol`, `systemName` and
// `systemImage` (every literal of their expression), and C++ `symbolName("...")` marks, outside
// comment lines.
std::map<std::string, std::string> symbolsUsedInSources() {
  static const std::regex qmlProperty(R"re(\b(?:symbol|systemName|systemImage)\s*:\s*(.*)$)re");
  static const std::regex literal(R"re("([^"\\]+)")re");
  static const std::regex mark(R"re(\bsymbolName\(\s*"([^"\\]+)")re");
  std::map<std::string, std::string> used;
  testing::forEachSourceLine([&](const testing::SourceLine& line) {
    for (std::sregex_iterator match(line.text.begin(), line.text.end(), mark), end; match != end;
         ++match) {
      used.emplace((*match)[1].str(), line.place());
    }
    const bool qml = line.file.ends_with(".qml") || line.file.ends_with(".js");
    std::smatch property;
    if (qml && std::regex_search(line.text, property, qmlProperty)) {
      const std::string expression = property[1].str();
      for (std::sregex_iterator match(expression.begin(), expression.end(), literal), end;
           match != end; ++match) {
        used.emplace((*match)[1].str(), line.place());
      }
    }
  });
  return used;
}

TEST(SymbolCatalogTests, TheScanFindsTheSymbolsOfThisApplication) {
  // Guards the scan itself: symbols known to be drawn by QML must be found.
  const std::map<std::string, std::string> used = symbolsUsedInSources();
  EXPECT_TRUE(used.contains("trash")) << "the selection action bar's button";
  EXPECT_TRUE(used.contains("doc.on.doc")) << "the copy-path menu";
  EXPECT_TRUE(used.contains("checkmark")) << "the checkbox";
  EXPECT_FALSE(used.contains("common.copy_path"));
  EXPECT_TRUE(symbolsFromEngines().contains("shippingbox.and.arrow.backward"));
}

TEST(SymbolCatalogTests, EverySymbolInUseHasAMapping) {
  std::map<std::string, std::string> required = symbolsUsedInSources();
  required.merge(symbolsFromEngines());
  const SymbolCatalog& catalog = SymbolCatalog::shared();
  ASSERT_FALSE(catalog.entries().empty()) << "the built-in catalog did not load";
  std::ostringstream missing;
  for (const auto& [name, place] : required) {
    if (catalog.find(name) == nullptr) {
      missing << "\n  " << name << "  (" << place << ")";
    }
  }
  EXPECT_TRUE(missing.str().empty())
      << "symbols without a mapping in Foundation/Symbols/SymbolCatalog.txt:" << missing.str();
}

TEST(SymbolCatalogTests, EveryMappedIconIsBuiltInAndPaintsInItsTint) {
  const QColor tint(0x20, 0x80, 0xF0);
  for (const auto& [name, entry] : SymbolCatalog::shared().entries()) {
    const std::optional<std::string> svg = builtInSymbolIcon(entry.icon);
    ASSERT_TRUE(svg.has_value()) << name << ": icon " << entry.icon << " is not built in";
    const QImage image = SymbolRenderer::render(entry, *svg, tint, 48, 2);
    ASSERT_FALSE(image.isNull()) << name;
    int painted = 0;
    bool onlyTint = true;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QColor pixel = image.pixelColor(x, y);
        if (pixel.alpha() == 255) {
          ++painted;
          onlyTint = onlyTint && pixel.rgb() == tint.rgb();
        }
      }
    }
    EXPECT_GT(painted, 20) << name << " paints (almost) nothing";
    EXPECT_TRUE(onlyTint) << name << " paints in another colour than its tint";
  }
}

// The share of the image's area that is fully painted.
double coverage(const QImage& image) {
  int painted = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      painted += image.pixelColor(x, y).alpha() == 255 ? 1 : 0;
    }
  }
  return static_cast<double>(painted) / (image.width() * image.height());
}

TEST(SymbolCatalogTests, FilledSymbolsAreSolidWithTheirMarksPunchedOut) {
  const SymbolCatalog& catalog = SymbolCatalog::shared();
  const auto paint = [&](const std::string& name) {
    const SymbolIcon* entry = catalog.find(name);
    EXPECT_NE(entry, nullptr) << name;
    return entry == nullptr
               ? QImage()
               : SymbolRenderer::render(*entry, *builtInSymbolIcon(entry->icon), Qt::black, 96, 2);
  };
  const QImage outline = paint("checkmark.circle");
  const QImage filled = paint("checkmark.circle.fill");
  ASSERT_FALSE(outline.isNull());
  ASSERT_FALSE(filled.isNull());
  EXPECT_GT(coverage(filled), 2 * coverage(outline));
  // Off the check mark the disc is solid; on it, punched out and clear.
  EXPECT_EQ(filled.pixelColor(48, 24).alpha(), 255);
  EXPECT_EQ(outline.pixelColor(48, 24).alpha(), 0);
  const QPointF onTheMark(10.5 / 24 * 96, 14.5 / 24 * 96);
  EXPECT_EQ(filled.pixelColor(onTheMark.toPoint()).alpha(), 0);
  EXPECT_EQ(outline.pixelColor(onTheMark.toPoint()).alpha(), 255);
}

TEST(SymbolCatalogTests, ASemiTransparentTintKeepsItsOpacityWhereShapesOverlap) {
  const SymbolIcon* entry = SymbolCatalog::shared().find("sun.max.fill");
  ASSERT_NE(entry, nullptr);
  const QImage image =
      SymbolRenderer::render(*entry, *builtInSymbolIcon(entry->icon), QColor(0, 0, 0, 128), 48, 2);
  int maximumAlpha = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      maximumAlpha = std::max(maximumAlpha, image.pixelColor(x, y).alpha());
    }
  }
  EXPECT_EQ(maximumAlpha, 128);
}

TEST(SymbolCatalogTests, ParsingRefusesWhatWouldDrawWrongly) {
  const auto parsed = SymbolCatalog::parse(
      "# comment\n\n  trash   trash\nx.fill  circle-x  fill=0 cut=1,2\nall  layout-grid  "
      "fill=all\n");
  ASSERT_TRUE(parsed.hasValue()) << parsed.error().message;
  EXPECT_EQ(parsed->entries().size(), 3U);
  EXPECT_EQ(*parsed->find("x.fill"), (SymbolIcon{"circle-x", false, {0}, {1, 2}}));
  EXPECT_TRUE(parsed->find("all")->fillsAll);
  EXPECT_EQ(parsed->find("missing"), nullptr);
  EXPECT_EQ(parsed->iconNames(), (std::vector<std::string>{"circle-x", "layout-grid", "trash"}));

  struct Case {
    std::string text;
    std::size_t line;
  };
  const std::vector<Case> broken = {
      {"a b\na c\n", 2},            // mapped twice
      {"lonely\n", 1},              // no icon
      {"a b shadow=1\n", 1},        // unknown option
      {"a b fill=0 cut=0\n", 1},    // both filled and cut
      {"a b fill=all cut=1\n", 1},  // both filled and cut
      {"a b fill=x\n", 1},          // not a number
      {"a b fill=1,\n", 1},         // empty element
      {"a b cut=-1\n", 1},          // negative
  };
  for (const Case& testCase : broken) {
    const auto result = SymbolCatalog::parse(testCase.text);
    ASSERT_FALSE(result.hasValue()) << testCase.text;
    EXPECT_EQ(result.error().line, testCase.line) << testCase.text;
  }
}

}  // namespace
}  // namespace corvane
