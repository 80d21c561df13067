// The interface language: the choice stored under "app.language" ("system", "en", "zh-Hans")
// resolved against the user's preferred languages. The result is cached and the cache is
// dropped whenever the preferences change, so a language switch applies to the next lookup.
#pragma once

#include <array>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/RawRepresentable.hpp>
#include <PlatformKit/UserDefaults.hpp>

namespace corvane {

// The raw value is also the name of the language's string table and its locale identifier.
enum class AppLanguage { chinese, english };

template <>
struct RawValues<AppLanguage> {
  static constexpr std::array<std::string_view, 2> values = {"zh-Hans", "en"};
};

// Resolves and caches the language in force. Any thread; one plain lock guards the cache and is
// never held while the preferences are read.
class LanguageResolver {
 public:
  // The user's preferred languages, most preferred first ("en-GB", "fr").
  using PreferredLanguagesProvider = std::function<std::vector<std::string>()>;

  static constexpr std::string_view storedLanguageKey = "app.language";
  // Posted when the locale settings change, so "system" is resolved again.
  static constexpr std::string_view localeDidChangeNotification = "CurrentLocaleDidChange";

  // `defaults` and `notifications` must outlive the resolver.
  LanguageResolver(UserDefaults& defaults, NotificationCenter& notifications,
                   PreferredLanguagesProvider preferredLanguages);
  LanguageResolver(const LanguageResolver&) = delete;
  LanguageResolver& operator=(const LanguageResolver&) = delete;

  // The application's resolver, on the standard defaults and the process's environment.
  [[nodiscard]] static LanguageResolver& shared();

  // The language in force: the stored choice when it is exactly "en" or "zh-Hans", otherwise
  // (missing, "system" or any other text) `systemPreferred()`.
  [[nodiscard]] AppLanguage current();

  // English when the first preferred language, lower-cased, begins with "en"; Chinese for any
  // other first language and for an empty list.
  [[nodiscard]] AppLanguage systemPreferred() const;

 private:
  void observeChanges();
  void dropCachedLanguage();

  UserDefaults& defaults_;
  NotificationCenter& notifications_;
  PreferredLanguagesProvider preferredLanguages_;
  std::once_flag observerSetup_;
  Connection defaultsObserver_;
  Connection localeObserver_;
  std::mutex cacheLock_;
  std::optional<AppLanguage> cachedCurrent_;
};

// The language a stored choice stands for: "en" and "zh-Hans" as stored; none, "system" or any
// other text `systemPreferred`.
[[nodiscard]] AppLanguage resolvedAppLanguage(const std::optional<std::string>& stored,
                                              AppLanguage systemPreferred);

// The shared resolver's language in force and system preference.
[[nodiscard]] AppLanguage currentAppLanguage();
[[nodiscard]] AppLanguage systemPreferredAppLanguage();

}  // namespace corvane
