/*
 * Picks the text of a reply bubble by reducing each candidate to its prose, dropping bare
 * placeholders, and falling back to a localized notice when no candidate is left.
 */
#include <PlatformKit/Text.hpp>

#include "Foundation/Localization/L10n.hpp"
#include "Services/AI/AIClient.hpp"
#include "Services/AI/TextPatterns.hpp"
#include "Services/AI/TovikActionParser.hpp"

namespace corvane::AIClient {

std::string composeDisplay(std::string_view primary, std::string_view secondary,
                           const std::optional<std::string>& payloadSummary, bool hasActions) {
  // Named, so the summary outlives the loop: a temporary in the range would die before it runs.
  const std::string summary = payloadSummary.value_or("");
  for (const std::string_view candidate : {primary, secondary, std::string_view(summary)}) {
    const std::string text =
        stripParenOnlyPlaceholder(TovikActionParser::userVisibleProse(candidate));
    // A candidate that still holds the action marker or a code fence is passed over whole, not
    // trimmed, and the next one is tried.
    if (!text.empty() && Text::lowercased(text).find("tovik-json") == std::string::npos &&
        text.find("```") == std::string::npos) {
      return text;
    }
  }
  return hasActions ? L10n::string("chat.actions_ready") : L10n::string("chat.empty_model");
}

std::string stripParenOnlyPlaceholder(std::string_view input) {
  static constexpr std::string_view open = "（";
  static constexpr std::string_view close = "）";
  std::string text = TextPatterns::trimmed(input);
  // The limit counts characters, not bytes, so a longer parenthesised reply stays an answer.
  // "（已思考完毕）" is 7 characters in 21 bytes; cutting 3 bytes from each end leaves the 15 bytes
  // searched below.
  if (text.starts_with(open) && text.ends_with(close) &&
      text.size() >= open.size() + close.size() && Text::characterCount(text) <= 40) {
    const std::string_view inner =
        std::string_view(text).substr(open.size(), text.size() - open.size() - close.size());
    if (inner.empty() || inner.find("已思考完毕") != std::string_view::npos ||
        inner.find("模型未返回") != std::string_view::npos) {
      return {};
    }
  }
  if (text == "()" || text == "（）" || text == "[]" || text == "{}") {
    return {};
  }
  return text;
}

}  // namespace corvane::AIClient
