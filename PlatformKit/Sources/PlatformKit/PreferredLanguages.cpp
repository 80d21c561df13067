/*
 * Turns the locale variables into an ordered list of language tags. The messages locale is chosen
 * first, because an untranslated one ends the work with English alone; otherwise each LANGUAGE
 * entry and then that locale pass through the same name parser, and failures and repeats are
 * dropped on the way into the list. Variables are looked up through a function argument, so the
 * rules can run on the process environment or on any other source.
 */
#include <algorithm>
#include <cstdlib>

#include <PlatformKit/PreferredLanguages.hpp>

namespace corvane::PreferredLanguages {
namespace {

// Compares ASCII ranges directly, so the answer does not depend on the C locale as isalpha's does.
bool isAsciiLetter(char character) {
  return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z');
}

bool isAsciiDigit(char character) {
  return character >= '0' && character <= '9';
}

// True for an empty text, so callers check the length as well.
bool allOf(std::string_view text, bool (*predicate)(char)) {
  return std::all_of(text.begin(), text.end(), predicate);
}

std::string asciiCased(std::string_view text, bool upper) {
  std::string out(text);
  for (char& character : out) {
    if (upper && character >= 'a' && character <= 'z') {
      character = static_cast<char>(character - 'a' + 'A');
    } else if (!upper && character >= 'A' && character <= 'Z') {
      character = static_cast<char>(character - 'A' + 'a');
    }
  }
  return out;
}

// Any other modifier, such as "euro", adds no script but does not make the name malformed.
std::optional<std::string_view> scriptForModifier(std::string_view modifier) {
  if (modifier == "latin") {
    return "Latn";
  }
  if (modifier == "cyrillic") {
    return "Cyrl";
  }
  return std::nullopt;
}

// Empty parts are kept: "de::fr" gives "de", "" and "fr", and tagForLocaleName later refuses the
// empty one. The parts are views into `text` and must not outlive it.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) {
      return parts;
    }
    start = end + 1;
  }
}

void appendUnique(std::vector<std::string>& tags, std::optional<std::string> tag) {
  if (tag && std::find(tags.begin(), tags.end(), *tag) == tags.end()) {
    tags.push_back(std::move(*tag));
  }
}

std::optional<std::string> nonEmpty(const Environment& environment, std::string_view name) {
  std::optional<std::string> value = environment(name);
  if (value && value->empty()) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

Environment processEnvironment() {
  return [](std::string_view name) -> std::optional<std::string> {
    // getenv needs a NUL-terminated name, which a string_view does not promise, hence the copy.
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) {
      return std::nullopt;
    }
    return std::string(value);
  };
}

std::optional<std::string> tagForLocaleName(std::string_view localeName) {
  std::string_view modifier;
  // The modifier is cut off before the codeset, because it follows it: "sr_RS.UTF-8@latin" leaves
  // "latin" and "sr_RS", which end up as "sr-Latn-RS".
  if (const std::size_t at = localeName.find('@'); at != std::string_view::npos) {
    modifier = localeName.substr(at + 1);
    localeName = localeName.substr(0, at);
  }
  if (const std::size_t dot = localeName.find('.'); dot != std::string_view::npos) {
    localeName = localeName.substr(0, dot);
  }
  if (localeName == "C" || localeName == "POSIX") {
    return std::nullopt;
  }
  std::string_view language = localeName;
  std::optional<std::string_view> territory;
  if (const std::size_t separator = localeName.find_first_of("_-");
      separator != std::string_view::npos) {
    language = localeName.substr(0, separator);
    territory = localeName.substr(separator + 1);
  }
  if (language.size() < 2 || language.size() > 3 || !allOf(language, isAsciiLetter)) {
    return std::nullopt;
  }
  // Accepts two letters or three digits, so "es_419" gives "es-419". A separator with nothing
  // after it leaves an empty territory, which refuses the whole name.
  const bool territoryValid = !territory ||
                              (territory->size() == 2 && allOf(*territory, isAsciiLetter)) ||
                              (territory->size() == 3 && allOf(*territory, isAsciiDigit));
  if (!territoryValid) {
    return std::nullopt;
  }
  std::string tag = asciiCased(language, false);
  if (const std::optional<std::string_view> script = scriptForModifier(modifier)) {
    tag += "-" + std::string(*script);
  }
  if (territory) {
    tag += "-" + asciiCased(*territory, true);
  }
  return tag;
}

bool isUntranslatedLocale(std::string_view localeName) {
  // Without "." or "@" the search yields npos, and substr then keeps the whole name.
  localeName = localeName.substr(0, localeName.find_first_of(".@"));
  return localeName == "C" || localeName == "POSIX";
}

std::vector<std::string> fromEnvironment(const Environment& environment) {
  std::string messagesLocale = "C";
  // The first variable that is not empty decides even when its value is malformed; the later ones
  // are not tried instead.
  for (const std::string_view name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (std::optional<std::string> locale = nonEmpty(environment, name)) {
      messagesLocale = std::move(*locale);
      break;
    }
  }
  // The untranslated locale's messages are English, and like gettext it ignores LANGUAGE.
  if (isUntranslatedLocale(messagesLocale)) {
    return {"en"};
  }
  std::vector<std::string> tags;
  if (const std::optional<std::string> list = nonEmpty(environment, "LANGUAGE")) {
    for (const std::string_view entry : split(*list, ':')) {
      appendUnique(tags, tagForLocaleName(entry));
    }
  }
  // Added last, so it ranks below the LANGUAGE entries: "de:en_GB" with the locale "de_DE.UTF-8"
  // gives "de", "en-GB", "de-DE".
  appendUnique(tags, tagForLocaleName(messagesLocale));
  return tags;
}

std::vector<std::string> current() {
  return fromEnvironment(processEnvironment());
}

}  // namespace corvane::PreferredLanguages
