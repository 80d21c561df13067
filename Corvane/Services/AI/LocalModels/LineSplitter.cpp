/*
 * Joins each piece to the kept rest before looking at the CR, so a CR and LF split between pieces
 * still count as one line end: "ab\r" then "\ncd" gives "ab" and keeps "cd".
 */
#include "Services/AI/LocalModels/LineSplitter.hpp"

namespace corvane {
namespace {

std::string withoutTrailingCR(std::string line) {
  if (!line.empty() && line.back() == '\r') {
    line.pop_back();
  }
  return line;
}

}  // namespace

std::vector<std::string> LineSplitter::feed(std::string_view chunk) {
  std::vector<std::string> lines;
  for (std::size_t end = chunk.find('\n'); end != std::string_view::npos; end = chunk.find('\n')) {
    pending_.append(chunk.substr(0, end));
    lines.push_back(withoutTrailingCR(std::move(pending_)));
    // A moved-from string has unspecified content, so it is emptied before reuse.
    pending_.clear();
    chunk.remove_prefix(end + 1);
  }
  pending_.append(chunk);
  return lines;
}

std::vector<std::string> LineSplitter::finish() {
  if (pending_.empty()) {
    return {};
  }
  std::vector<std::string> last{withoutTrailingCR(std::move(pending_))};
  pending_.clear();
  return last;
}

}  // namespace corvane
