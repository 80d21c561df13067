// The symbol images of the interface: every symbol name a view draws ("trash", "chevron.right")
// maps to an icon of the icon package, which the build embeds. The catalog is the text file
// Foundation/Symbols/SymbolCatalog.txt, built into the application together with the icons it
// names.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <PlatformKit/Expected.hpp>

namespace corvane {

// How one symbol is painted from its icon. Elements are the icon's drawing elements (paths,
// circles, lines…) counted from 0 in document order.
struct SymbolIcon {
  std::string icon;       // file name of the icon without ".svg" ("circle-check")
  bool fillsAll = false;  // every element is filled
  std::set<int> filled;   // elements filled with the tint
  std::set<int> cut;      // elements punched out of what is filled
  bool operator==(const SymbolIcon&) const = default;
};

struct SymbolCatalogError {
  std::size_t line = 0;  // 1-based
  std::string message;
};

class SymbolCatalog {
 public:
  SymbolCatalog() = default;

  // Parses the catalog text: one entry per line, `NAME ICON [fill=I,J|fill=all] [cut=I,J]`,
  // fields separated by blanks; `#` starts a comment line. A name given twice, a missing icon, an
  // unknown option and an element both filled and cut are errors.
  [[nodiscard]] static Expected<SymbolCatalog, SymbolCatalogError> parse(std::string_view text);

  // The catalog built into the application. A broken built-in catalog (which its tests rule out)
  // gives the empty catalog, so every symbol then draws as nothing instead of stopping the app.
  [[nodiscard]] static const SymbolCatalog& shared();

  // The entry for a symbol name, or nothing when the name has no mapping.
  [[nodiscard]] const SymbolIcon* find(std::string_view name) const;

  [[nodiscard]] const std::map<std::string, SymbolIcon, std::less<>>& entries() const {
    return entries_;
  }

  // The distinct icons the entries use, sorted.
  [[nodiscard]] std::vector<std::string> iconNames() const;

 private:
  std::map<std::string, SymbolIcon, std::less<>> entries_;
};

// The embedded SVG text of an icon of the catalog, or nothing when it is not built in.
[[nodiscard]] std::optional<std::string> builtInSymbolIcon(std::string_view icon);

// Marks a literal as a symbol name where C++ hands it to a view, so the catalog test finds it
// (QML properties named `symbol`, `systemName` and `systemImage` are found by name).
[[nodiscard]] constexpr std::string_view symbolName(std::string_view name) {
  return name;
}

}  // namespace corvane
