// Unicode-aware text operations that the standard library cannot do.
#pragma once

#include <compare>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::Text {

// Full Unicode lower-casing (root locale) of UTF-8 text. Bytes that are not valid UTF-8 are kept
// as they are, so two different file names never become the same text by being mangled.
[[nodiscard]] std::string lowercased(std::string_view text);

// The number of user-perceived characters (extended grapheme clusters) of UTF-8 text: "e" followed
// by a combining accent is one, an emoji flag is one. Each byte that is not valid UTF-8 counts as
// one character.
[[nodiscard]] std::size_t characterCount(std::string_view text);

// The first `count` user-perceived characters of UTF-8 text (all of it when it has fewer), and
// the last `count`; characters are counted as `characterCount` counts them.
[[nodiscard]] std::string characterPrefix(std::string_view text, std::size_t count);
[[nodiscard]] std::string characterSuffix(std::string_view text, std::size_t count);

// The text without white space at either end, where white space is the space separators (Zs) and
// the tab; line breaks stay.
[[nodiscard]] std::string trimmingWhitespace(std::string_view text);

// The text without white space or line breaks at either end, where both are the scalars with the
// Unicode White_Space property (blanks, tabs, line feeds, NEL, line and paragraph separators).
[[nodiscard]] std::string trimmingWhitespaceAndNewlines(std::string_view text);

// The text without control or format characters (general categories Cc and Cf) at either end.
[[nodiscard]] std::string trimmingControlCharacters(std::string_view text);

// The scalar is a control or format character (general categories Cc and Cf).
[[nodiscard]] bool isControlOrFormatCharacter(char32_t scalar);

// The text with every control character (Cc), line separator (Zl) and paragraph separator (Zp)
// replaced by one space, so it cannot start a line of its own where it is inserted; bytes that
// are not valid UTF-8 are kept as they are.
[[nodiscard]] std::string onOneLine(std::string_view text);

// UTF-8 text of the given Unicode scalars; a value that is no scalar (a surrogate or beyond
// U+10FFFF) becomes U+FFFD.
[[nodiscard]] std::string fromScalars(std::u32string_view scalars);

// The Unicode scalars of UTF-8 text; nothing when the text is not valid UTF-8.
[[nodiscard]] std::optional<std::u32string> scalars(std::string_view text);

// The bytes are well-formed UTF-8 (no overlong forms, no encoded surrogates, nothing past
// U+10FFFF). The empty text is valid.
[[nodiscard]] bool isValidUTF8(std::string_view bytes);

// The scalar is a letter, a mark or a number (general categories L*, M* and N*).
[[nodiscard]] bool isAlphanumeric(char32_t scalar);

// The order a file browser shows names in: letter case ignored, accents not, runs of digits
// compared by value ("Disk 9" before "Disk 10"), in the root locale. Texts that differ only in
// letter case compare equivalent.
[[nodiscard]] std::weak_ordering localizedStandardCompare(std::string_view left,
                                                          std::string_view right);

// The order of two names in the user's locale with letter case ignored (accents and digits
// compared as characters): what a list sorted "by name" shows. The "C" locale counts as none.
[[nodiscard]] std::weak_ordering localizedCaseInsensitiveCompare(std::string_view left,
                                                                 std::string_view right);

// `text` holds `part` with letter case ignored (accents count), in the user's locale as
// `localizedCaseInsensitiveCompare` uses it: what a search field matches. An empty `part` is held
// by no text.
[[nodiscard]] bool localizedCaseInsensitiveContains(std::string_view text, std::string_view part);

// Full Unicode upper-casing (root locale) of UTF-8 text ("ß" becomes "SS"); bytes that are not
// valid UTF-8 are kept as they are.
[[nodiscard]] std::string uppercased(std::string_view text);

// The canonically composed form (NFC) of UTF-8 text, so texts that are canonically equivalent
// compare equal byte for byte; bytes that are not valid UTF-8 are kept as they are.
[[nodiscard]] std::string canonicallyComposed(std::string_view text);

// The scalar is an upper-case or title-case letter (general categories Lu and Lt).
[[nodiscard]] bool isUppercaseLetter(char32_t scalar);

// The non-empty pieces of `text` between any of the single-byte `separators`, in order
// ("a--b-" at "-" gives "a", "b").
[[nodiscard]] std::vector<std::string> nonEmptyPieces(std::string_view text,
                                                      std::string_view separators);

// The pieces in order with `separator` between each two (none before the first or after the
// last); empty pieces count.
[[nodiscard]] std::string joined(const std::vector<std::string>& pieces,
                                 std::string_view separator);

}  // namespace corvane::Text
