/*
 * Finds the text for a key in the current language and fills in its arguments. Each lookup asks
 * the resolver for the language, fetches that language's table through cachedBundle and falls back
 * step by step when the key is not found. The cache and the set of missing languages are shared
 * between threads under one mutex. The functions in the L10n namespace forward to the shared
 * localizer.
 */
#include "Foundation/Localization/L10n.hpp"

namespace corvane {

Localizer::Localizer(LanguageResolver& language, TableLoader loader)
    : language_(language), loader_(std::move(loader)) {}

// Built on the first call; the language guarantees that this happens once even when threads race.
Localizer& Localizer::shared() {
  static Localizer localizer(LanguageResolver::shared(), builtInStringTable);
  return localizer;
}

std::shared_ptr<const StringTable> Localizer::cachedBundle(std::string_view code) {
  {
    std::lock_guard lock(cacheLock_);
    if (const auto found = bundleCache_.find(code); found != bundleCache_.end()) {
      return found->second;
    }
    // A language without a usable table is remembered too, so its loader is not run and its text
    // not parsed on every lookup.
    if (missingBundles_.contains(code)) {
      return nullptr;
    }
  }
  // Loaded without the lock; two threads that miss together may both load, the later one wins.
  std::shared_ptr<const StringTable> table;
  if (const std::optional<std::string> text = loader_(code)) {
    if (auto parsed = StringTable::parse(*text)) {
      table = std::make_shared<const StringTable>(std::move(*parsed));
    }
  }
  std::lock_guard lock(cacheLock_);
  if (table) {
    bundleCache_.insert_or_assign(std::string(code), table);
  } else {
    missingBundles_.emplace(code);
  }
  return table;
}

std::string Localizer::string(std::string_view key) {
  // Read once, so that one lookup works from a single language even if the setting changes
  // meanwhile.
  const AppLanguage current = language_.current();
  const auto lookUp = [&](std::string_view code) -> const std::string* {
    const std::shared_ptr<const StringTable> table = cachedBundle(code);
    if (!table) {
      return nullptr;
    }
    const std::string* text = table->find(key);
    return text != nullptr && *text != key ? text : nullptr;
  };
  // Tables are never evicted, so a text found stays valid while it is copied.
  if (const std::string* text = lookUp(rawValue(current))) {
    return *text;
  }
  // When English is in force its table has just been searched, so a second pass would find nothing
  // new.
  if (current != AppLanguage::english) {
    if (const std::string* text = lookUp(rawValue(AppLanguage::english))) {
      return *text;
    }
  }
  return std::string(key);
}

std::string Localizer::format(std::string_view key,
                              std::initializer_list<FormatArgument> arguments) {
  return FormatText::fill(string(key), arguments);
}

// The count only selects the form and is not added to the arguments; a caller that wants the
// number shown must pass it there as well.
std::string Localizer::formatCounted(std::string_view key, std::int64_t count,
                                     std::initializer_list<FormatArgument> arguments) {
  if (count == 1) {
    const std::string singularKey = std::string(key) + std::string(singularSuffix);
    // string returns the key itself when no text exists, so an unchanged key means there is no
    // singular form and the plain key is used.
    if (std::string singular = string(singularKey); singular != singularKey) {
      return FormatText::fill(singular, arguments);
    }
  }
  return format(key, arguments);
}

InterfaceLocale Localizer::locale() {
  return InterfaceLocale{std::string(rawValue(language_.current()))};
}

namespace L10n {

std::string string(std::string_view key) {
  return Localizer::shared().string(key);
}

std::string format(std::string_view key, std::initializer_list<FormatArgument> arguments) {
  return Localizer::shared().format(key, arguments);
}

std::string formatCounted(std::string_view key, std::int64_t count,
                          std::initializer_list<FormatArgument> arguments) {
  return Localizer::shared().formatCounted(key, count, arguments);
}

InterfaceLocale locale() {
  return Localizer::shared().locale();
}

}  // namespace L10n
}  // namespace corvane
