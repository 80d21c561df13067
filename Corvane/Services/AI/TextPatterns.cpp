/*
 * Pattern removal goes through a process-wide cache of compiled expressions, while plain
 * replacement, blank-line collapsing and the brace search work on the text directly. That cache is
 * the one piece of shared state, and a mutex guards it. The other results depend on the arguments
 * alone.
 */
#include "Services/AI/TextPatterns.hpp"

#include <map>
#include <mutex>
#include <stdexcept>

#include <PlatformKit/Text.hpp>

namespace corvane::TextPatterns {

const RegularExpression& compiled(std::string_view pattern) {
  static std::mutex lock;
  static std::map<std::string, RegularExpression, std::less<>> cache;
  std::lock_guard guard(lock);
  if (const auto found = cache.find(pattern); found != cache.end()) {
    return found->second;
  }
  Result<RegularExpression> made = RegularExpression::make(pattern);
  if (!made) {
    throw std::logic_error(made.error().message);
  }
  // Map nodes do not move and no entry is erased, so the returned reference stays valid after the
  // lock is released.
  return cache.emplace(std::string(pattern), std::move(made).value()).first->second;
}

std::string removingMatches(std::string_view text, std::string_view pattern) {
  return compiled(pattern).replacingMatches(text, "");
}

std::string replacingOccurrences(std::string_view text, std::string_view target,
                                 std::string_view replacement) {
  std::string out;
  std::size_t from = 0;
  for (std::size_t at = text.find(target); at != std::string_view::npos;
       at = text.find(target, from)) {
    out.append(text.substr(from, at - from));
    out.append(replacement);
    from = at + target.size();
  }
  out.append(text.substr(from));
  return out;
}

std::string collapsingBlankLines(std::string text) {
  // One pass does not rescan what it wrote, so five line feeds shrink to 4, then 3, then 2.
  while (text.find("\n\n\n") != std::string::npos) {
    text = replacingOccurrences(text, "\n\n\n", "\n\n");
  }
  return text;
}

std::string trimmed(std::string_view text) {
  return Text::trimmingWhitespaceAndNewlines(text);
}

std::optional<std::string_view> outermostBraces(std::string_view text) {
  const auto first = text.find('{');
  const auto last = text.rfind('}');
  if (first == std::string_view::npos || last == std::string_view::npos || first >= last) {
    return std::nullopt;
  }
  // The result views the caller's text and must not outlive it.
  return text.substr(first, last - first + 1);
}

}  // namespace corvane::TextPatterns
