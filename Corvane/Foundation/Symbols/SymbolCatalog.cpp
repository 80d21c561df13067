/*
 * Parses the text catalog that maps symbol names to icons and paint options, and reads the
 * embedded resources behind it. `parse` splits each line with `fields`, reads element lists with
 * `indices`, and stops at the first bad line with its number. `shared` runs this once on the
 * built-in catalog and keeps the outcome, while `builtInSymbolIcon` reads an icon's resource on
 * each call.
 */
#include "Foundation/Symbols/SymbolCatalog.hpp"

#include <QDebug>
#include <QFile>
#include <QString>
#include <charconv>

namespace corvane {
namespace {

constexpr const char* catalogResource = ":/Corvane/Symbols/SymbolCatalog.txt";

// The parts are views into `line`, so they are valid only as long as its text. Runs of blanks give
// no empty parts, and "\r" counts as a blank, so Windows line ends do no harm.
std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> result;
  std::size_t position = 0;
  while (position < line.size()) {
    const std::size_t start = line.find_first_not_of(" \t\r", position);
    if (start == std::string_view::npos) {
      break;
    }
    // The last field has no blank after it; the search then gives `npos`, which is cut to the
    // line's length.
    const std::size_t end = std::min(line.find_first_of(" \t\r", start), line.size());
    result.push_back(line.substr(start, end - start));
    position = end;
  }
  return result;
}

// "0,2" as element indices; nothing when a part is not a small non-negative number.
std::optional<std::set<int>> indices(std::string_view list) {
  std::set<int> result;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = list.find(',', start);
    // For "0,2" the first part is "0" and the next starts at 2. "0," leaves an empty last part,
    // which is refused below.
    const std::string_view part = list.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    int value = -1;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    // `from_chars` stops at the first character it cannot use, so comparing `end` refuses "2x".
    // "-1" does parse and is refused by the range test.
    if (part.empty() || error != std::errc() || end != part.data() + part.size() || value < 0 ||
        value > 99) {
      return std::nullopt;
    }
    result.insert(value);
    if (comma == std::string_view::npos) {
      return result;
    }
    start = comma + 1;
  }
}

// Nothing means that the resource could not be opened; an empty resource gives an empty string.
std::optional<std::string> resourceText(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return std::nullopt;
  }
  const QByteArray content = file.readAll();
  return std::string(content.constData(), static_cast<std::size_t>(content.size()));
}

}  // namespace

Expected<SymbolCatalog, SymbolCatalogError> SymbolCatalog::parse(std::string_view text) {
  SymbolCatalog catalog;
  std::size_t number = 0;
  while (!text.empty()) {
    // Blank and comment lines count too, so the number in an error matches the file.
    ++number;
    const std::size_t newline = std::min(text.find('\n'), text.size());
    const std::string_view line = text.substr(0, newline);
    // A last line without a newline has `newline` equal to the size; the limit keeps the removal
    // inside the text and ends the loop.
    text.remove_prefix(std::min(newline + 1, text.size()));
    const std::vector<std::string_view> parts = fields(line);
    // The test for emptiness must come first, as `front` needs a part. A "#" further along the
    // line does not start a comment.
    if (parts.empty() || parts.front().front() == '#') {
      continue;
    }
    const auto fail = [number](std::string message) {
      return Unexpected(SymbolCatalogError{number, std::move(message)});
    };
    if (parts.size() < 2) {
      return fail("a symbol name without an icon");
    }
    SymbolIcon entry{.icon = std::string(parts[1])};
    for (std::size_t index = 2; index < parts.size(); ++index) {
      const std::string_view option = parts[index];
      if (option == "fill=all") {
        entry.fillsAll = true;
        continue;
      }
      const bool isFill = option.starts_with("fill=");
      if (!isFill && !option.starts_with("cut=")) {
        return fail("unknown option \"" + std::string(option) + "\"");
      }
      // 5 and 4 are the lengths of "fill=" and "cut=". Repeated options add to the same set.
      const std::optional<std::set<int>> elements = indices(option.substr(isFill ? 5 : 4));
      if (!elements) {
        return fail("bad element list in \"" + std::string(option) + "\"");
      }
      (isFill ? entry.filled : entry.cut).insert(elements->begin(), elements->end());
    }
    // Checked after all options are read, so their order does not matter: "cut=1 fill=all" fails
    // just as "fill=all cut=1" does.
    for (const int element : entry.cut) {
      if (entry.fillsAll || entry.filled.contains(element)) {
        return fail("element " + std::to_string(element) + " is both filled and cut");
      }
    }
    // `emplace` leaves an existing entry alone and reports it, which is how a repeated name is
    // noticed.
    if (!catalog.entries_.emplace(std::string(parts[0]), std::move(entry)).second) {
      return fail("the symbol \"" + std::string(parts[0]) + "\" is mapped twice");
    }
  }
  return catalog;
}

const SymbolCatalog& SymbolCatalog::shared() {
  // Initialised once, on first use, even with several threads calling; a failure is therefore
  // logged once and the empty catalog stays until the program ends.
  static const SymbolCatalog catalog = [] {
    const std::optional<std::string> text = resourceText(QString::fromLatin1(catalogResource));
    if (!text) {
      qWarning("The built-in symbol catalog is missing");
      return SymbolCatalog();
    }
    auto parsed = parse(*text);
    if (!parsed) {
      qWarning("The built-in symbol catalog is broken at line %zu: %s", parsed.error().line,
               parsed.error().message.c_str());
      return SymbolCatalog();
    }
    return std::move(*parsed);
  }();
  return catalog;
}

// The pointer refers into this catalog's map and must not outlive it.
const SymbolIcon* SymbolCatalog::find(std::string_view name) const {
  const auto found = entries_.find(name);
  return found == entries_.end() ? nullptr : &found->second;
}

std::vector<std::string> SymbolCatalog::iconNames() const {
  // Several symbols may share an icon; the set keeps one of each and gives the sorted order.
  std::set<std::string> icons;
  for (const auto& [name, entry] : entries_) {
    icons.insert(entry.icon);
  }
  return {icons.begin(), icons.end()};
}

// "circle-check" reads ":/Corvane/Symbols/icons/circle-check.svg". The text is not cached here.
std::optional<std::string> builtInSymbolIcon(std::string_view icon) {
  return resourceText(
      QStringLiteral(":/Corvane/Symbols/icons/%1.svg")
          .arg(QString::fromUtf8(icon.data(), static_cast<qsizetype>(icon.size()))));
}

}  // namespace corvane
