// Cuts an assistant's free-text review into short display blocks for the AI result card: lines of
// "label: text" become labelled blocks when they make up at least half of the text, otherwise
// every line (and every long line's sentences) becomes a block of its own. Lengths are counted in
// user-perceived characters. Pure functions, any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

namespace CVAITextBlocks {

// One display block; `label` holds 2 to 12 characters when present. A heading introduces the
// blocks after it and is shown as such, never as one of them.
struct Block {
  std::optional<std::string> label;
  std::string body;
  bool isHeading = false;
  bool operator==(const Block&) const = default;
};

// The blocks of a review text; the empty list for a text of white space only.
[[nodiscard]] std::vector<Block> blocks(std::string_view text);

// A line as a labelled block: an optional bullet ("- ", "• ", "* ") or enumerator ("1.", "2)",
// "3、") is dropped, then the text before the first fullwidth colon (else the first ASCII colon)
// is the label. Nothing when there is no colon, the body is empty, the label is shorter than 2 or
// longer than 12 characters, or the label holds "http" or "//".
[[nodiscard]] std::optional<Block> labeledBlock(std::string_view line);

// A line that heads the lines below it ("Largest categories:"): at most 89 characters ending in a
// fullwidth or ASCII colon with text before it, neither a list row (bullet or enumerator) nor
// holding "http" or "//". The block's body is the whole line.
[[nodiscard]] std::optional<Block> headingBlock(std::string_view line);

// A line as blocks: its labelled block; else its heading; else one block when it has at most 89
// characters; else
// one block per sentence ending in "。", "！", "？" or "；" (each given "。"), or the whole line
// when that gives fewer than two sentences.
[[nodiscard]] std::vector<Block> expandLongLine(std::string_view line);

}  // namespace CVAITextBlocks

namespace CVAIResultCard {

// The text trimmed, without a leading "【AI】" and then without a leading "[AI]", each followed
// by trimming again.
[[nodiscard]] std::string stripAIPrefix(std::string_view text);

}  // namespace CVAIResultCard

}  // namespace corvane
