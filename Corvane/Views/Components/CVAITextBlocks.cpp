/*
 * Splits review text in passes: line endings are unified, the text is cut into trimmed non-empty
 * lines, and each line is tried as a labelled block. If enough lines qualify, only those are
 * returned; otherwise every line goes through expandLongLine, which tries label, heading, short
 * line and sentences in that order. The prefix stripping at the end is independent of the cutting
 * and is meant to run before it. All positions are UTF-8 byte offsets, while length limits use
 * character counts.
 */
#include "Views/Components/CVAITextBlocks.hpp"

#include <algorithm>
#include <array>

#include <PlatformKit/RegularExpression.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane {
namespace {

constexpr std::size_t longLineCharacters = 89;
constexpr std::size_t shortestLabel = 2;
constexpr std::size_t longestLabel = 12;

constexpr std::string_view fullStop = "。";

// The line breaks of the text: LF, CR, VT, FF, NEL, LINE and PARAGRAPH SEPARATOR.
constexpr std::array<std::string_view, 7> lineBreaks = {
    "\n", "\r", "\v", "\f", "\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9"};

// The search resumes behind each replacement, so a replacement that contains the target is not
// replaced again. `target` must not be empty, as an empty one matches everywhere and the loop
// would not end.
std::string replacingAll(std::string text, std::string_view target, std::string_view replacement) {
  for (std::size_t at = text.find(target); at != std::string::npos;
       at = text.find(target, at + replacement.size())) {
    text.replace(at, target.size(), replacement);
  }
  return text;
}

// Steps through the text byte by byte, which cannot match inside a character because every break
// begins with an ASCII or UTF-8 lead byte. The rest after the last break is always added, so an
// empty text gives one empty line.
std::vector<std::string> lines(std::string_view text) {
  std::vector<std::string> result;
  std::size_t start = 0;
  std::size_t position = 0;
  while (position < text.size()) {
    std::size_t breakLength = 0;
    for (const std::string_view lineBreak : lineBreaks) {
      if (text.substr(position).starts_with(lineBreak)) {
        breakLength = lineBreak.size();
        break;
      }
    }
    if (breakLength == 0) {
      ++position;
      continue;
    }
    result.emplace_back(text.substr(start, position - start));
    position += breakLength;
    start = position;
  }
  result.emplace_back(text.substr(start));
  return result;
}

constexpr std::array<std::string_view, 3> bullets = {"- ", "• ", "* "};

// The pattern is compiled on first use and then shared. It must stay a valid expression, because
// the result of make is dereferenced directly.
const RegularExpression& enumerator() {
  static const RegularExpression pattern = *RegularExpression::make(R"(^\d+[\.\)、]\s*)");
  return pattern;
}

bool isListRow(std::string_view text) {
  return std::any_of(bullets.begin(), bullets.end(),
                     [&](std::string_view bullet) { return text.starts_with(bullet); }) ||
         enumerator().containsMatch(text);
}

bool holdsWebAddress(std::string_view text) {
  return text.find("http") != std::string_view::npos || text.find("//") != std::string_view::npos;
}

}  // namespace

namespace CVAITextBlocks {

// A bullet is removed before the enumerator, so a line may have both: "- 1. Cache: 2 GB" becomes
// "Cache: 2 GB", giving the label "Cache" and the body "2 GB".
std::optional<Block> labeledBlock(std::string_view line) {
  std::string text(line);
  for (const std::string_view bullet : bullets) {
    if (text.starts_with(bullet)) {
      text = Text::trimmingWhitespace(std::string_view(text).substr(bullet.size()));
      break;
    }
  }
  text = Text::trimmingWhitespace(enumerator().replacingMatches(text, ""));
  // A fullwidth colon takes precedence even when an ASCII one comes earlier. It occupies three
  // bytes in UTF-8, so its length is kept for finding where the body starts.
  std::size_t colon = text.find("：");
  std::size_t colonLength = std::string_view("：").size();
  if (colon == std::string::npos) {
    colon = text.find(':');
    colonLength = 1;
  }
  if (colon == std::string::npos) {
    return std::nullopt;
  }
  std::string label = Text::trimmingWhitespace(std::string_view(text).substr(0, colon));
  std::string body = Text::trimmingWhitespace(std::string_view(text).substr(colon + colonLength));
  const std::size_t labelCharacters = Text::characterCount(label);
  if (labelCharacters < shortestLabel || labelCharacters > longestLabel || body.empty() ||
      holdsWebAddress(label)) {
    return std::nullopt;
  }
  return Block{std::move(label), std::move(body)};
}

std::optional<Block> headingBlock(std::string_view line) {
  std::string text = Text::trimmingWhitespace(line);
  if (Text::characterCount(text) > longLineCharacters || isListRow(text) || holdsWebAddress(text)) {
    return std::nullopt;
  }
  for (const std::string_view colon : {"：", ":"}) {
    // A line made of the colon alone is rejected, since nothing but white space would stand before
    // it.
    if (text.ends_with(colon) &&
        !Text::trimmingWhitespace(std::string_view(text).substr(0, text.size() - colon.size()))
             .empty()) {
      return Block{std::nullopt, std::move(text), true};
    }
  }
  return std::nullopt;
}

// Labels are tried before headings. "Largest categories:" fails as a label because its body is
// empty, and so reaches the heading test.
std::vector<Block> expandLongLine(std::string_view line) {
  if (std::optional<Block> labeled = labeledBlock(line)) {
    return {std::move(*labeled)};
  }
  if (std::optional<Block> heading = headingBlock(line)) {
    return {std::move(*heading)};
  }
  if (Text::characterCount(line) <= longLineCharacters) {
    return {Block{std::nullopt, std::string(line)}};
  }
  std::string unified(line);
  // Turning the other sentence marks into the full stop lets one search find every sentence end.
  // The original marks are therefore lost in the resulting sentences.
  for (const std::string_view mark : {"！", "？", "；"}) {
    unified = replacingAll(std::move(unified), mark, fullStop);
  }
  std::vector<Block> sentences;
  std::size_t start = 0;
  while (start <= unified.size()) {
    // When no further stop exists, find returns npos and min reduces it to the text's end. The
    // next start then lies beyond the size, which ends the loop after the final piece.
    const std::size_t stop = std::min(unified.find(fullStop, start), unified.size());
    std::string piece =
        Text::trimmingWhitespaceAndNewlines(std::string_view(unified).substr(start, stop - start));
    if (!piece.empty()) {
      sentences.push_back(Block{std::nullopt, piece.append(fullStop)});
    }
    start = stop + fullStop.size();
  }
  // Falling back to `line` rather than `unified` keeps the original punctuation when splitting
  // gained nothing.
  if (sentences.size() < 2) {
    return {Block{std::nullopt, std::string(line)}};
  }
  return sentences;
}

std::vector<Block> blocks(std::string_view text) {
  // CRLF pairs become single breaks first, and trimming then lets a text of white space only
  // return early.
  const std::string trimmed =
      Text::trimmingWhitespaceAndNewlines(replacingAll(std::string(text), "\r\n", "\n"));
  if (trimmed.empty()) {
    return {};
  }
  std::vector<std::string> kept;
  for (const std::string& line : lines(trimmed)) {
    std::string clean = Text::trimmingWhitespace(line);
    if (!clean.empty()) {
      kept.push_back(std::move(clean));
    }
  }
  std::vector<Block> labeled;
  for (const std::string& line : kept) {
    if (std::optional<Block> block = labeledBlock(line)) {
      labeled.push_back(std::move(*block));
    }
  }
  // The half is rounded up, so 5 lines need 3 labelled ones and 4 lines need 2. Lines without a
  // label are dropped from the result in this case.
  if (labeled.size() >= 2 && labeled.size() >= (kept.size() + 1) / 2) {
    return labeled;
  }
  // With a single line kept, that line is the whole trimmed text, so it can be expanded directly.
  if (kept.size() < 2) {
    return expandLongLine(trimmed);
  }
  std::vector<Block> result;
  for (const std::string& line : kept) {
    std::vector<Block> expanded = expandLongLine(line);
    result.insert(result.end(), std::make_move_iterator(expanded.begin()),
                  std::make_move_iterator(expanded.end()));
  }
  return result;
}

}  // namespace CVAITextBlocks

namespace CVAIResultCard {

std::string stripAIPrefix(std::string_view text) {
  std::string result = Text::trimmingWhitespaceAndNewlines(text);
  // Each prefix is tried once, in this order: "【AI】[AI] text" loses both, while "[AI]【AI】text"
  // keeps the second.
  for (const std::string_view prefix : {"【AI】", "[AI]"}) {
    if (result.starts_with(prefix)) {
      result = Text::trimmingWhitespaceAndNewlines(std::string_view(result).substr(prefix.size()));
    }
  }
  return result;
}

}  // namespace CVAIResultCard
}  // namespace corvane
