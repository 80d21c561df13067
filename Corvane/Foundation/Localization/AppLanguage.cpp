/*
 * Settles the interface language from the stored choice, falling back to the first preferred
 * language, and remembers the answer. The first lookup registers two observers; from then on a
 * change of preferences or locale empties the cache, and the next lookup reads both sources again.
 * The free functions at the end go through one shared resolver.
 */
#include "Foundation/Localization/AppLanguage.hpp"

#include <PlatformKit/PreferredLanguages.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane {

LanguageResolver::LanguageResolver(UserDefaults& defaults, NotificationCenter& notifications,
                                   PreferredLanguagesProvider preferredLanguages)
    : defaults_(defaults),
      notifications_(notifications),
      preferredLanguages_(std::move(preferredLanguages)) {}

LanguageResolver& LanguageResolver::shared() {
  static LanguageResolver resolver(UserDefaults::standard(), NotificationCenter::shared(),
                                   [] { return PreferredLanguages::current(); });
  return resolver;
}

AppLanguage LanguageResolver::current() {
  // Registered before the first value is cached, so a later change finds an observer ready to drop
  // it.
  std::call_once(observerSetup_, [this] { observeChanges(); });
  {
    // This lock ends with its block, before the preferences are read: dropCachedLanguage() takes
    // the same non-recursive mutex, so a notification delivered on this thread during the read
    // would deadlock if the lock were still held.
    std::lock_guard lock(cacheLock_);
    if (cachedCurrent_) {
      return *cachedCurrent_;
    }
  }
  const UserDefaults::Lookup<std::string> stored = defaults_.string(storedLanguageKey);
  const AppLanguage language = resolvedAppLanguage(
      stored ? std::optional<std::string>(*stored) : std::nullopt, systemPreferred());
  std::lock_guard lock(cacheLock_);
  cachedCurrent_ = language;
  return language;
}

AppLanguage LanguageResolver::systemPreferred() const {
  const std::vector<std::string> preferred = preferredLanguages_();
  // Later entries are not consulted: {"fr", "en-GB"} gives Chinese. The empty test must come
  // first, as front() needs an element.
  if (!preferred.empty() && Text::lowercased(preferred.front()).starts_with("en")) {
    return AppLanguage::english;
  }
  return AppLanguage::chinese;
}

void LanguageResolver::observeChanges() {
  // Any change of the preferences counts, whichever key it names: the language is read again.
  defaultsObserver_ =
      notifications_.addObserver(std::string(UserDefaults::didChangeNotification),
                                 [this](const Notification&) { dropCachedLanguage(); });
  localeObserver_ =
      notifications_.addObserver(std::string(localeDidChangeNotification),
                                 [this](const Notification&) { dropCachedLanguage(); });
}

void LanguageResolver::dropCachedLanguage() {
  std::lock_guard lock(cacheLock_);
  cachedCurrent_.reset();
}

AppLanguage currentAppLanguage() {
  return LanguageResolver::shared().current();
}

AppLanguage resolvedAppLanguage(const std::optional<std::string>& stored,
                                AppLanguage systemPreferred) {
  // "system" needs no case of its own: it is not a raw value, so it falls through to the
  // preference like unknown text.
  const auto chosen = stored ? fromRaw<AppLanguage>(*stored) : std::nullopt;
  return chosen.value_or(systemPreferred);
}

AppLanguage systemPreferredAppLanguage() {
  return LanguageResolver::shared().systemPreferred();
}

}  // namespace corvane
