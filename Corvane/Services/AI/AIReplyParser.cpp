/*
 * Splits a reply in three passes: closed reasoning blocks are moved out, an unclosed block then
 * takes the remaining text, and what is left is cleaned of fence and marker lines to become the
 * answer.
 */
#include "Services/AI/AIReplyParser.hpp"

#include <vector>

#include "Services/AI/TextPatterns.hpp"
#include "Services/AI/TovikActionParser.hpp"

namespace corvane::AIReplyParser {

using namespace TextPatterns;

Parsed displayText(std::string_view reply) {
  std::string working(reply);
  std::vector<std::string> parts;
  // Blocks are gathered tag by tag, so a reasoning block standing before a think block still comes
  // second in the joined thinking.
  for (const std::string_view pattern :
       {R"((?is)<think>(.*?)</think>)", R"((?is)<thinking>(.*?)</thinking>)",
        R"((?is)<reasoning>(.*?)</reasoning>)"}) {
    const RegularExpression& block = compiled(pattern);
    for (const RegularExpression::Match& match : block.matches(working)) {
      parts.push_back(trimmed(match.groups[1].value_or("")));
    }
    working = block.replacingMatches(working, "");
  }

  // Handles a reply that ends inside its reasoning: "Hi", an opening think tag and "abc" give the
  // answer "Hi" and the thinking "abc".
  if (const auto opening = compiled("<think>|<thinking>|<reasoning>").firstMatch(working)) {
    const std::string_view rest = std::string_view(working).substr(opening->start);
    if (!compiled("</think>|</thinking>|</reasoning>").containsMatch(rest)) {
      const std::string after = trimmed(std::string_view(working).substr(opening->end));
      if (!after.empty()) {
        parts.push_back(after);
      }
      working.resize(opening->start);
    }
  }

  working = trimmed(removingMatches(working, R"((?m)^\s*```(?:thinking|reason|reasoning)?\s*$)"));
  working = collapsingBlankLines(std::move(working));
  working = trimmed(removingMatches(working, R"((?m)^\s*tovik-json\s*$)"));

  Parsed parsed;
  if (!parts.empty()) {
    std::string joined = parts.front();
    for (std::size_t index = 1; index < parts.size(); ++index) {
      joined += "\n\n" + parts[index];
    }
    parsed.thinking = std::move(joined);
  }
  if (!working.empty()) {
    parsed.answer = std::move(working);
  } else if (parts.empty()) {
    // Used when no thinking was collected either; with thinking present, the answer stays empty.
    parsed.answer = TovikActionParser::userVisibleProse(reply);
  }
  return parsed;
}

}  // namespace corvane::AIReplyParser
