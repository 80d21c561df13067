// Every visible text is looked up here by its dotted key in the language in force, falling back
// from Chinese to English and from English to the key itself. Tables are loaded on first use
// and kept for the life of the process; a language without a table is looked for only once.
// Any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "Foundation/Localization/AppLanguage.hpp"
#include "Foundation/Localization/FormatText.hpp"
#include "Foundation/Localization/StringTable.hpp"

namespace corvane {

// The locale that goes with the interface language; its identifier is the language's raw value
// ("en" or "zh-Hans").
struct InterfaceLocale {
  std::string identifier;
  bool operator==(const InterfaceLocale&) const = default;
};

class Localizer {
 public:
  // The raw text of a language's table, or nothing when the application has none for `code`.
  using TableLoader = std::function<std::optional<std::string>(std::string_view code)>;

  // `language` must outlive the localizer.
  Localizer(LanguageResolver& language, TableLoader loader);
  Localizer(const Localizer&) = delete;
  Localizer& operator=(const Localizer&) = delete;

  // The application's localizer: the shared language and the tables built into the application.
  [[nodiscard]] static Localizer& shared();

  // The text for `key`: the table of the language in force; for Chinese then the English table;
  // then the key itself. A text equal to its key counts as missing.
  [[nodiscard]] std::string string(std::string_view key);

  // `string(key)` filled with `arguments` (see FormatText).
  [[nodiscard]] std::string format(std::string_view key,
                                   std::initializer_list<FormatArgument> arguments);

  // `format(key)` for a count: a count of 1 takes the key's singular form, `key` followed by
  // ".one", where the tables hold one (English needs it: "1 item", "2 items").
  [[nodiscard]] std::string formatCounted(std::string_view key, std::int64_t count,
                                          std::initializer_list<FormatArgument> arguments);
  static constexpr std::string_view singularSuffix = ".one";

  [[nodiscard]] InterfaceLocale locale();

  // The table for a language code, loaded once; nothing when there is none or it cannot be read,
  // which is remembered for the life of the process.
  [[nodiscard]] std::shared_ptr<const StringTable> cachedBundle(std::string_view code);

  [[nodiscard]] LanguageResolver& language() { return language_; }

 private:
  LanguageResolver& language_;
  TableLoader loader_;
  std::mutex cacheLock_;
  std::map<std::string, std::shared_ptr<const StringTable>, std::less<>> bundleCache_;
  std::set<std::string, std::less<>> missingBundles_;
};

// The raw text of a table built into the application (its resources), or nothing.
[[nodiscard]] std::optional<std::string> builtInStringTable(std::string_view code);

// Marks a literal as a text key where code hands the key on to a later lookup (tables of titles,
// keys chosen by a switch). The key-coverage test finds keys by this mark and by the L10n calls.
[[nodiscard]] constexpr std::string_view textKey(std::string_view key) {
  return key;
}

// The shared localizer's lookups, the form every page uses.
namespace L10n {

[[nodiscard]] std::string string(std::string_view key);
[[nodiscard]] std::string format(std::string_view key,
                                 std::initializer_list<FormatArgument> arguments);
[[nodiscard]] std::string formatCounted(std::string_view key, std::int64_t count,
                                        std::initializer_list<FormatArgument> arguments);
[[nodiscard]] InterfaceLocale locale();

}  // namespace L10n
}  // namespace corvane
