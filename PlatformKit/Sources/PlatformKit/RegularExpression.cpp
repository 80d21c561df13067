/*
 * Runs ICU regular expressions over UTF-8 text. ICU matches UTF-16, so each search first converts
 * the text and records where every unit came from; match positions are translated back through
 * that table, and the results are cut from the original bytes. A pattern is compiled once, and
 * each search makes its own matcher from it, so copies share the pattern but no search state. An
 * ICU failure during a search ends it without an error, leaving what was found up to then.
 */
#include <vector>

#include <unicode/regex.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include <PlatformKit/Detail/Utf8.hpp>
#include <PlatformKit/RegularExpression.hpp>

namespace corvane {

struct RegularExpression::Compiled {
  std::unique_ptr<icu::RegexPattern> pattern;
};

namespace {

// UTF-8 text as UTF-16 for ICU, with the byte offset at which every UTF-16 unit begins (plus the
// end), so matches map back onto the original bytes. A sequence that is not valid UTF-8 becomes
// one U+FFFD.
struct Utf16Text {
  icu::UnicodeString units;
  std::vector<std::size_t> byteOffsets;
};

// The table ends up one entry longer than the UTF-16 text: an "a", an "é" and an emoji, of 1, 2
// and 4 bytes, give the offsets 0, 1, 3, 3, 7.
Utf16Text utf16(std::string_view text) {
  Utf16Text out;
  out.byteOffsets.reserve(text.size() + 1);
  Detail::forEachScalar(text, [&](std::size_t start, std::size_t, UChar32 scalar) {
    // A negative scalar marks a malformed sequence. Without the replacement U16_LENGTH would count
    // 2 units for it, and the table would no longer line up with the text.
    if (scalar < 0) {
      scalar = 0xFFFD;
    }
    for (int32_t unit = 0; unit < U16_LENGTH(scalar); ++unit) {
      out.byteOffsets.push_back(start);
    }
    out.units.append(scalar);
  });
  out.byteOffsets.push_back(text.size());
  return out;
}

// Walks the matches of `compiled` in `text` left to right until `visit` returns false.
template <typename Visit>
void forEachMatch(const icu::RegexPattern& compiled, std::string_view text, Visit visit) {
  // The matcher refers to this string and does not copy it, so subject must outlive the matcher.
  const Utf16Text subject = utf16(text);
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<icu::RegexMatcher> matcher(compiled.matcher(subject.units, status));
  if (U_FAILURE(status)) {
    return;
  }
  const auto byteAt = [&](int32_t unit) {
    return subject.byteOffsets[static_cast<std::size_t>(unit)];
  };
  while (matcher->find(status) && U_SUCCESS(status)) {
    RegularExpression::Match match;
    // groupCount leaves out group 0, the whole match, so the bound is inclusive: a pattern with
    // two capture groups gives three entries.
    for (int32_t group = 0; group <= matcher->groupCount(); ++group) {
      const int32_t start = matcher->start(group, status);
      const int32_t end = matcher->end(group, status);
      if (U_FAILURE(status)) {
        return;
      }
      // ICU reports -1 for a group that took no part. An empty entry is still added so that later
      // groups keep their numbers.
      if (start < 0) {
        match.groups.emplace_back(std::nullopt);
        continue;
      }
      match.groups.emplace_back(
          std::string(text.substr(byteAt(start), byteAt(end) - byteAt(start))));
      if (group == 0) {
        match.start = byteAt(start);
        match.end = byteAt(end);
      }
    }
    if (!visit(std::move(match))) {
      return;
    }
  }
}

}  // namespace

Result<RegularExpression> RegularExpression::make(std::string_view pattern) {
  UErrorCode status = U_ZERO_ERROR;
  UParseError where{};
  auto compiled = std::make_shared<Compiled>();
  compiled->pattern.reset(
      icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(icu::StringPiece(
                                     pattern.data(), static_cast<int32_t>(pattern.size()))),
                                 0, where, status));
  if (U_FAILURE(status) || !compiled->pattern) {
    return Unexpected(PlatformError{
        std::string(errorDomain), static_cast<int>(status),
        "invalid pattern " + std::string(pattern) + ": " + u_errorName(status), nullptr});
  }
  return RegularExpression(std::move(compiled));
}

std::optional<RegularExpression::Match> RegularExpression::firstMatch(std::string_view text) const {
  std::optional<Match> first;
  forEachMatch(*compiled_->pattern, text, [&](Match match) {
    first = std::move(match);
    return false;
  });
  return first;
}

std::vector<RegularExpression::Match> RegularExpression::matches(std::string_view text) const {
  std::vector<Match> all;
  forEachMatch(*compiled_->pattern, text, [&](Match match) {
    all.push_back(std::move(match));
    return true;
  });
  return all;
}

// Drives the matcher directly and not through forEachMatch, so no group texts are copied for a
// yes-or-no answer.
bool RegularExpression::containsMatch(std::string_view text) const {
  const Utf16Text subject = utf16(text);
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<icu::RegexMatcher> matcher(
      compiled_->pattern->matcher(subject.units, status));
  return U_SUCCESS(status) && matcher->find(status) && U_SUCCESS(status);
}

// Copies the stretch before each match, then the replacement, and moves copiedUpTo past the match.
// Replacing "b+" by "-" in "abbc" copies "a", adds "-", sets copiedUpTo to 3 and finally appends
// "c".
std::string RegularExpression::replacingMatches(std::string_view text,
                                                std::string_view replacement) const {
  const Utf16Text subject = utf16(text);
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<icu::RegexMatcher> matcher(
      compiled_->pattern->matcher(subject.units, status));
  if (U_FAILURE(status)) {
    return std::string(text);
  }
  std::string out;
  out.reserve(text.size());
  std::size_t copiedUpTo = 0;
  while (matcher->find(status) && U_SUCCESS(status)) {
    const int32_t start = matcher->start(status);
    const int32_t end = matcher->end(status);
    if (U_FAILURE(status)) {
      break;
    }
    const std::size_t startByte = subject.byteOffsets[static_cast<std::size_t>(start)];
    const std::size_t endByte = subject.byteOffsets[static_cast<std::size_t>(end)];
    out.append(text.substr(copiedUpTo, startByte - copiedUpTo));
    // ICU's own replaceAll would read "$" and "\" in the replacement as special, and its result
    // would come from the UTF-16 copy, where malformed bytes are already lost.
    out.append(replacement);
    copiedUpTo = endByte;
  }
  // With no match copiedUpTo is still 0 and the whole text is copied; after a failure midway the
  // rest follows unchanged.
  out.append(text.substr(copiedUpTo));
  return out;
}

}  // namespace corvane
