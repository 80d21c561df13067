/*
 * Looks a whole sentence up in the current language's table, falls back to the sentence itself,
 * and fills the arguments into whichever was found.
 */
#include "Localization/SentenceText.hpp"

namespace corvane::SentenceText {

std::string localized(Localizer& localizer, std::string_view sentence,
                      std::initializer_list<FormatArgument> arguments) {
  const std::shared_ptr<const StringTable> table =
      localizer.cachedBundle(rawValue(localizer.language().current()));
  // Points into the table, which the shared pointer above keeps alive until the text is filled.
  const std::string* text = table ? table->find(sentence) : nullptr;
  return FormatText::fill(text != nullptr ? std::string_view(*text) : sentence, arguments);
}

std::string localized(std::string_view sentence, std::initializer_list<FormatArgument> arguments) {
  return localized(Localizer::shared(), sentence, arguments);
}

}  // namespace corvane::SentenceText
