// Every text item of the application's QML shows its text as plain text. Texts come formatted
// from C++, and many hold what others wrote (file names, failure texts, a model's error); a text
// item left to guess its format renders markup in them, and an <img> there fetches from the
// network.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace corvane {
namespace {

namespace fs = std::filesystem;

// `source` with comments and the contents of string literals blanked out, line breaks kept, so
// that neither can look like an item or a property.
std::string codeOnly(const std::string& source) {
  std::string code = source;
  const auto blank = [&code](std::size_t from, std::size_t to) {
    for (std::size_t index = from; index < to && index < code.size(); ++index) {
      if (code[index] != '\n') {
        code[index] = ' ';
      }
    }
  };
  for (std::size_t index = 0; index < code.size();) {
    if (code.compare(index, 2, "//") == 0) {
      const std::size_t end = std::min(code.find('\n', index), code.size());
      blank(index, end);
      index = end;
    } else if (code.compare(index, 2, "/*") == 0) {
      const std::size_t close = code.find("*/", index + 2);
      const std::size_t end = close == std::string::npos ? code.size() : close + 2;
      blank(index, end);
      index = end;
    } else if (code[index] == '"' || code[index] == '\'' || code[index] == '`') {
      std::size_t end = index + 1;
      while (end < code.size() && code[end] != code[index]) {
        end += code[end] == '\\' ? 2 : 1;
      }
      blank(index + 1, end);
      index = end + 1;
    } else {
      ++index;
    }
  }
  return code;
}

// The lines of text items (Text, TextEdit, a Controls Label or TextArea) in `source` whose own
// properties, not a child's, leave out `textFormat: ….PlainText`.
std::vector<int> linesOfTextItemsWithoutPlainText(const std::string& source) {
  static const std::regex item(R"((^|[^\w.])(\w+\.)?(Text|TextEdit|Label|TextArea)\s*\{)");
  static const std::regex plain(R"(textFormat\s*:\s*(Text|TextEdit)\.PlainText)");
  const std::string code = codeOnly(source);
  std::vector<int> lines;
  for (auto match = std::sregex_iterator(code.begin(), code.end(), item);
       match != std::sregex_iterator(); ++match) {
    const auto open = static_cast<std::size_t>(match->position() + match->length());
    std::string ownProperties;
    int depth = 1;
    for (std::size_t index = open; index < code.size() && depth > 0; ++index) {
      if (code[index] == '{') {
        ++depth;
      } else if (code[index] == '}') {
        --depth;
      } else if (depth == 1) {
        ownProperties.push_back(code[index]);
      }
    }
    if (!std::regex_search(ownProperties, plain)) {
      lines.push_back(1 + static_cast<int>(std::count(code.begin(), code.begin() + open, '\n')));
    }
  }
  return lines;
}

TEST(QmlPlainTextTests, TheCheckFindsTextItemsThatMayRenderMarkup) {
  struct Case {
    const char* name;
    const char* source;
    std::vector<int> lines;
  };
  const std::vector<Case> cases{
      {"plain", "Text {\n  text: name\n  textFormat: Text.PlainText\n}", {}},
      {"guessing", "Item {\n  Text {\n    text: name\n  }\n}", {2}},
      {"one line", "Text { text: name; color: \"red\" }", {1}},
      {"one line, plain", "Text { text: name; textFormat: Text.PlainText }", {}},
      {"rich", "TextEdit {\n  textFormat: TextEdit.RichText\n}", {1}},
      {"qualified label", "Controls.Label {\n  text: name\n}", {1}},
      {"only a child is plain",
       "Text {\n  text: name\n  Text {\n    textFormat: Text.PlainText\n  }\n}",
       {1}},
      {"in a comment or a string", "// Text {\nItem { property string s: \"Text {\" }", {}},
      {"another type", "CVText {\n  text: name\n}\nItem { x: Text.AlignLeft }", {}},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(linesOfTextItemsWithoutPlainText(test.source), test.lines) << test.name;
  }
}

TEST(QmlPlainTextTests, EveryTextItemOfTheApplicationIsPlainText) {
  const fs::path root = CORVANE_SOURCE_DIR;
  int files = 0;
  std::ostringstream offenders;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const fs::path relative = fs::relative(entry.path(), root);
    if (!entry.is_regular_file() || entry.path().extension() != ".qml" ||
        *relative.begin() == "Tests") {
      continue;
    }
    ++files;
    std::ifstream file(entry.path());
    std::stringstream source;
    source << file.rdbuf();
    for (const int line : linesOfTextItemsWithoutPlainText(source.str())) {
      offenders << relative.string() << ':' << line << '\n';
    }
  }
  EXPECT_GT(files, 0) << "no QML found under " << root;
  EXPECT_EQ(offenders.str(), "");
}

}  // namespace
}  // namespace corvane
