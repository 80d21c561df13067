/*
 * Walks both texts with one index each, taking whole digit runs when both stand on a digit and
 * single bytes otherwise, until a difference decides.
 */
#include <CleanupKit/Detail/NumericTextOrder.hpp>

namespace corvane::Detail {
namespace {

bool isDigit(char byte) {
  return byte >= '0' && byte <= '9';
}

// The digit run starting at `index`, without its leading zeros; `index` moves past the run.
std::string_view digitRun(std::string_view text, std::size_t& index) {
  const std::size_t start = index;
  while (index < text.size() && isDigit(text[index])) {
    ++index;
  }
  std::string_view run = text.substr(start, index - start);
  const std::size_t significant = run.find_first_not_of('0');
  // A run of zeros becomes empty, so "0" equals "000" and both come before "1".
  return significant == std::string_view::npos ? std::string_view() : run.substr(significant);
}

}  // namespace

std::strong_ordering numericCompare(std::string_view left, std::string_view right) {
  std::size_t leftIndex = 0;
  std::size_t rightIndex = 0;
  while (leftIndex < left.size() && rightIndex < right.size()) {
    if (isDigit(left[leftIndex]) && isDigit(right[rightIndex])) {
      const std::string_view leftRun = digitRun(left, leftIndex);
      const std::string_view rightRun = digitRun(right, rightIndex);
      // Without leading zeros, a longer run is the larger number.
      if (leftRun.size() != rightRun.size()) {
        return leftRun.size() <=> rightRun.size();
      }
      // Runs of equal length order as text just as they do as numbers, so no conversion can
      // overflow.
      if (const int order = leftRun.compare(rightRun); order != 0) {
        return order <=> 0;
      }
      continue;
    }
    // Where char is signed, bytes from 0x80 up would otherwise sort before ASCII.
    const auto leftByte = static_cast<unsigned char>(left[leftIndex]);
    const auto rightByte = static_cast<unsigned char>(right[rightIndex]);
    if (leftByte != rightByte) {
      return leftByte <=> rightByte;
    }
    ++leftIndex;
    ++rightIndex;
  }
  // The text with more left is larger; "01" and "1" both have nothing left and are equal.
  return (left.size() - leftIndex) <=> (right.size() - rightIndex);
}

}  // namespace corvane::Detail
