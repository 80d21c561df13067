// Regular expressions over UTF-8 text with Unicode semantics (ICU syntax): "\s" and "\d" are the
// Unicode white-space and decimal-digit classes, "(?i)" folds case, "$" anchors at the end of the
// text. The standard library's regular expressions know none of this.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <PlatformKit/PlatformError.hpp>

namespace corvane {

// A compiled pattern. Copies share it, and one pattern may be used from several threads at once.
class RegularExpression {
 public:
  // Domain of compile errors; the code is ICU's error code.
  static constexpr std::string_view errorDomain = "regularExpression";

  // Compiles `pattern`; a malformed pattern is an error naming the pattern.
  [[nodiscard]] static Result<RegularExpression> make(std::string_view pattern);

  // One match: where it lies in the text (byte offsets) and the text of every capture group, the
  // whole match first; a group that took no part in the match is absent.
  struct Match {
    std::size_t start = 0;
    std::size_t end = 0;
    std::vector<std::optional<std::string>> groups;
  };

  // The leftmost match in `text`, if any.
  [[nodiscard]] std::optional<Match> firstMatch(std::string_view text) const;

  // Every non-overlapping match in `text`, left to right.
  [[nodiscard]] std::vector<Match> matches(std::string_view text) const;

  // True when the pattern matches somewhere in `text`.
  [[nodiscard]] bool containsMatch(std::string_view text) const;

  // `text` with every non-overlapping match replaced by `replacement`, taken literally. The bytes
  // outside the matches are kept exactly, also where they are not valid UTF-8.
  [[nodiscard]] std::string replacingMatches(std::string_view text,
                                             std::string_view replacement) const;

 private:
  struct Compiled;
  explicit RegularExpression(std::shared_ptr<const Compiled> compiled)
      : compiled_(std::move(compiled)) {}
  std::shared_ptr<const Compiled> compiled_;
};

}  // namespace corvane
