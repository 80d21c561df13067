/*
 * Builds the Unicode operations on ICU. Most of them cut UTF-8 text into valid runs and invalid
 * bytes through Detail::forEachRun, or walk it scalar by scalar with a negative value for what
 * does not decode, so that invalid bytes are kept or counted and do not pass through ICU's
 * conversion. Lower-casing, counting and validation first try a plain byte path for ASCII.
 * Collators and the counting iterator are costly to create and are kept per thread, so their use
 * needs no lock. The comparisons and the search fall back to bytes or lower-cased text when ICU
 * gives no answer.
 */
#include <algorithm>
#include <memory>
#include <vector>

#include <unicode/brkiter.h>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/stsearch.h>
#include <unicode/tblcoll.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <PlatformKit/Detail/Collation.hpp>
#include <PlatformKit/Detail/Utf8.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane::Text {
namespace {

bool isAscii(std::string_view text) {
  for (const char byte : text) {
    // The cast matters where char is signed: bytes from 0x80 up would be negative there and pass
    // as ASCII. Empty text counts as ASCII.
    if (static_cast<unsigned char>(byte) >= 0x80) {
      return false;
    }
  }
  return true;
}

// Appends to `out` without clearing it, so runs and invalid bytes can be written to one string in
// turn.
void appendLowercasedRun(std::string& out, std::string_view run) {
  icu::UnicodeString::fromUTF8(icu::StringPiece(run.data(), static_cast<int32_t>(run.size())))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(out);
}

// In ASCII only a carriage return with its line feed forms a cluster of two bytes, so this agrees
// with the ICU count: "a\r\nb" has four bytes and gives 3.
std::size_t asciiCharacterCount(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t index = 0; index < text.size(); ++index) {
    // A carriage return followed by a line feed is one character.
    if (!(text[index] == '\n' && index > 0 && text[index - 1] == '\r')) {
      ++count;
    }
  }
  return count;
}

// One character break iterator per thread, with the text it reads (it keeps a reference to it):
// creating an iterator costs far more than using it, and the ownership rules count characters of
// many names.
struct CharacterBreaks {
  icu::UnicodeString text;  // declared first, so it outlives the iterator
  // Null when ICU could not create it; clusterCount then counts code points.
  std::unique_ptr<icu::BreakIterator> iterator;
};

CharacterBreaks& characterBreaks() {
  // Runs once per thread, so a failed creation is not tried again on that thread. The iterator
  // gets its text later, in clusterCount, when the struct is at its final address and the
  // reference to `text` stays good.
  thread_local CharacterBreaks breaks = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> created(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    return CharacterBreaks{{}, U_SUCCESS(status) ? std::move(created) : nullptr};
  }();
  return breaks;
}

// Grapheme clusters of a run of valid UTF-8.
std::size_t clusterCount(std::string_view run) {
  CharacterBreaks& breaks = characterBreaks();
  breaks.text =
      icu::UnicodeString::fromUTF8(icu::StringPiece(run.data(), static_cast<int32_t>(run.size())));
  if (!breaks.iterator) {
    return static_cast<std::size_t>(breaks.text.countChar32());
  }
  // Has to follow each new value of `breaks.text`: it puts the iterator back at the start and
  // drops the positions it knew in the previous text.
  breaks.iterator->setText(breaks.text);
  std::size_t count = 0;
  // The start of the text is not returned by next(), so each boundary seen here ends one cluster
  // and their number is the number of clusters. An empty run gives DONE at once and counts 0.
  for (int32_t boundary = breaks.iterator->next(); boundary != icu::BreakIterator::DONE;
       boundary = breaks.iterator->next()) {
    ++count;
  }
  return count;
}

// One per thread (see makeCaseInsensitiveCollator), in the root locale, digits by value.
const icu::Collator* fileBrowserCollator() {
  // The thread keeps ownership: callers must not delete the pointer or use it after the thread has
  // ended.
  thread_local const std::unique_ptr<icu::Collator> collator =
      Detail::makeCaseInsensitiveCollator(icu::Locale::getRoot(), true);
  return collator.get();
}

// The locale of the environment; the "C" locale (ICU's en_US_POSIX, which orders letters by code
// point with every capital first) means no preference, so the root order serves.
icu::Locale collationLocale() {
  const icu::Locale& preferred = icu::Locale::getDefault();
  // ICU stores en_US_POSIX as language, country and the variant "POSIX", so the variant alone
  // tells it apart from an ordinary en_US.
  if (std::string_view(preferred.getVariant()) == "POSIX") {
    return icu::Locale::getRoot();
  }
  return preferred;
}

// One per thread, in the user's locale, digits compared as characters.
const icu::Collator* caseInsensitiveCollator() {
  // The locale is read at the thread's first call; a later change of ICU's default does not reach
  // a collator that already exists.
  thread_local const std::unique_ptr<icu::Collator> collator =
      Detail::makeCaseInsensitiveCollator(collationLocale(), false);
  return collator.get();
}

std::weak_ordering orderOf(int comparison) {
  if (comparison < 0) {
    return std::weak_ordering::less;
  }
  return comparison > 0 ? std::weak_ordering::greater : std::weak_ordering::equivalent;
}

bool isWhitespaceScalar(UChar32 scalar) {
  // The tab needs its own test because its category is control character, not space separator. A
  // no-break space (U+00A0) is a separator and counts as white space here.
  return scalar == '\t' || u_charType(scalar) == U_SPACE_SEPARATOR;
}

// `text` without the scalars for which `drop` holds at either end.
template <typename Predicate>
std::string trimming(std::string_view text, Predicate drop) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  int32_t begin = 0;
  // U8_NEXT moves `next` past one whole scalar, and `begin` follows only once that scalar is to be
  // dropped, so the cut cannot fall inside a multi-byte character.
  while (begin < length) {
    int32_t next = begin;
    UChar32 scalar = 0;
    U8_NEXT(bytes, next, length, scalar);
    // Bytes that do not decode give a negative value; they end the trimming and stay in the text,
    // and `drop` is not asked about them.
    if (scalar < 0 || !drop(scalar)) {
      break;
    }
    begin = next;
  }
  int32_t end = length;
  // When everything was dropped from the front, `begin` equals `length` and this loop does not
  // run, which leaves the empty string.
  while (end > begin) {
    int32_t previous = end;
    UChar32 scalar = 0;
    U8_PREV(bytes, 0, previous, scalar);
    // U8_PREV may look back as far as offset 0, so this also keeps `end` from moving before
    // `begin`.
    if (scalar < 0 || previous < begin || !drop(scalar)) {
      break;
    }
    end = previous;
  }
  // For "  ab " the loops leave begin 2 and end 4, so two bytes are taken: "ab".
  return std::string(text.substr(begin, end - begin));
}

// Each valid run is converted on its own and appended in order, with the invalid bytes between
// runs copied unchanged. `convert` therefore sees no context from beyond an invalid byte.
template <typename Convert>
std::string convertingValidRuns(std::string_view text, Convert convert) {
  std::string out;
  out.reserve(text.size());
  Detail::forEachRun(
      text,
      [&](std::string_view run) {
        convert(icu::UnicodeString::fromUTF8(
                    icu::StringPiece(run.data(), static_cast<int32_t>(run.size()))))
            .toUTF8String(out);
      },
      [&](std::string_view invalid) { out.append(invalid); });
  return out;
}

}  // namespace

// The ASCII path gives what ICU gives in the root locale, where "I" becomes "i", without
// converting to UTF-16 and back.
std::string lowercased(std::string_view text) {
  if (isAscii(text)) {
    std::string out(text);
    for (char& byte : out) {
      if (byte >= 'A' && byte <= 'Z') {
        byte = static_cast<char>(byte - 'A' + 'a');
      }
    }
    return out;
  }
  std::string out;
  out.reserve(text.size());
  Detail::forEachRun(
      text, [&](std::string_view run) { appendLowercasedRun(out, run); },
      [&](std::string_view invalid) { out.append(invalid); });
  return out;
}

// Clusters do not reach across invalid bytes: "e", a byte 0xFF and a combining accent count as 3,
// although "e" and the accent side by side count as 1.
std::size_t characterCount(std::string_view text) {
  if (isAscii(text)) {
    return asciiCharacterCount(text);
  }
  std::size_t count = 0;
  Detail::forEachRun(
      text, [&](std::string_view run) { count += clusterCount(run); },
      [&](std::string_view invalid) { count += invalid.size(); });
  return count;
}

namespace {

// The byte offsets at which the characters of `text` begin, followed by its size.
std::vector<std::size_t> characterStarts(std::string_view text) {
  std::vector<std::size_t> starts;
  Detail::forEachRun(
      text,
      [&](std::string_view run) {
        // The run is a view into `text`, so the distance between the two pointers is its byte
        // offset.
        const std::size_t base = static_cast<std::size_t>(run.data() - text.data());
        UErrorCode status = U_ZERO_ERROR;
        // Over a UTF-8 UText the iterator reports byte offsets, which can be added to `base`; over
        // a UnicodeString they would be UTF-16 units. Passing null makes ICU allocate the UText,
        // so both ways out of this lambda have to close it.
        UText* utext =
            utext_openUTF8(nullptr, run.data(), static_cast<int64_t>(run.size()), &status);
        std::unique_ptr<icu::BreakIterator> characters(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status) || !characters) {
          utext_close(utext);
          for (std::size_t offset = 0; offset < run.size(); ++offset) {
            starts.push_back(base + offset);
          }
          return;
        }
        characters->setText(utext, status);
        // The boundary at the end of the run is left out: it is where the next run or invalid byte
        // begins, or the size appended at the end, and would otherwise be listed twice.
        for (int32_t boundary = characters->first();
             boundary != icu::BreakIterator::DONE &&
             static_cast<std::size_t>(boundary) < run.size();
             boundary = characters->next()) {
          starts.push_back(base + static_cast<std::size_t>(boundary));
        }
        utext_close(utext);
      },
      [&](std::string_view invalid) {
        const std::size_t base = static_cast<std::size_t>(invalid.data() - text.data());
        for (std::size_t offset = 0; offset < invalid.size(); ++offset) {
          starts.push_back(base + offset);
        }
      });
  // This closing entry means the list is not empty even for empty text, which gives {0}; the
  // prefix and suffix functions subtract 1 from its size and rely on that.
  starts.push_back(text.size());
  return starts;
}

}  // namespace

std::string characterPrefix(std::string_view text, std::size_t count) {
  const std::vector<std::size_t> starts = characterStarts(text);
  // Entry `count` is where the first character left out begins. "aéb" with a two-byte "é" has
  // starts {0, 1, 3, 4}: count 2 takes 3 bytes, "aé", and count 9 is capped at entry 3, the whole
  // text.
  return std::string(text.substr(0, starts[std::min(count, starts.size() - 1)]));
}

std::string characterSuffix(std::string_view text, std::size_t count) {
  const std::vector<std::size_t> starts = characterStarts(text);
  const std::size_t characters = starts.size() - 1;
  // Counts back from the closing entry: with starts {0, 1, 3, 4}, count 1 begins at byte 3, and
  // count 0 begins at the size and gives an empty string.
  return std::string(text.substr(starts[characters - std::min(count, characters)]));
}

std::string trimmingWhitespace(std::string_view text) {
  return trimming(text, isWhitespaceScalar);
}

std::string trimmingWhitespaceAndNewlines(std::string_view text) {
  return trimming(text, [](UChar32 scalar) { return u_isUWhiteSpace(scalar) != 0; });
}

std::string trimmingControlCharacters(std::string_view text) {
  return trimming(text, [](UChar32 scalar) {
    return isControlOrFormatCharacter(static_cast<char32_t>(scalar));
  });
}

bool isControlOrFormatCharacter(char32_t scalar) {
  const int8_t category = u_charType(static_cast<UChar32>(scalar));
  return category == U_CONTROL_CHAR || category == U_FORMAT_CHAR;
}

std::string onOneLine(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  Detail::forEachScalar(text, [&](std::size_t start, std::size_t end, UChar32 scalar) {
    // A negative scalar stands for invalid bytes; treating it as unassigned sends them to the
    // branch that copies the original bytes. Each replaced scalar gives its own space, so "a\r\nb"
    // gets two.
    const int8_t category = scalar < 0 ? int8_t{U_UNASSIGNED} : u_charType(scalar);
    if (category == U_CONTROL_CHAR || category == U_LINE_SEPARATOR ||
        category == U_PARAGRAPH_SEPARATOR) {
      out += ' ';
    } else {
      out.append(text.substr(start, end - start));
    }
  });
  return out;
}

std::string fromScalars(std::u32string_view scalars) {
  std::string out;
  out.reserve(scalars.size());
  for (const char32_t scalar : scalars) {
    // Checked before the conversion to the signed UChar32, so the output is valid UTF-8 whatever
    // values come in.
    const bool valid = scalar <= 0x10FFFF && (scalar < 0xD800 || scalar > 0xDFFF);
    icu::UnicodeString(static_cast<UChar32>(valid ? scalar : 0xFFFD)).toUTF8String(out);
  }
  return out;
}

std::optional<std::u32string> scalars(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  bool valid = true;
  Detail::forEachScalar(text, [&](std::size_t, std::size_t, int32_t scalar) {
    // The walk goes on after an invalid byte; the value pushed for it does no harm, since `out` is
    // then thrown away as a whole.
    valid = valid && scalar >= 0;
    out.push_back(static_cast<char32_t>(scalar));
  });
  if (!valid) {
    return std::nullopt;
  }
  return out;
}

bool isAlphanumeric(char32_t scalar) {
  constexpr uint32_t mask = U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK;
  // U_GET_GC_MASK gives a single bit for the scalar's category, so one AND tests all the letter,
  // mark and number categories together.
  return (U_GET_GC_MASK(static_cast<UChar32>(scalar)) & mask) != 0;
}

bool isValidUTF8(std::string_view bytes) {
  if (isAscii(bytes)) {
    return true;
  }
  bool valid = true;
  Detail::forEachScalar(
      bytes, [&](std::size_t, std::size_t, int32_t scalar) { valid = valid && scalar >= 0; });
  return valid;
}

std::weak_ordering localizedStandardCompare(std::string_view left, std::string_view right) {
  // Without an order from the collator the bytes decide, which tells letter cases apart.
  return Detail::collate(fileBrowserCollator(), left, right).value_or(orderOf(left.compare(right)));
}

std::weak_ordering localizedCaseInsensitiveCompare(std::string_view left, std::string_view right) {
  if (const std::optional<std::weak_ordering> order =
          Detail::collate(caseInsensitiveCollator(), left, right)) {
    return *order;
  }
  // Still ignores letter case when the collator gives no order, but compares bytes, not the rules
  // of the locale.
  return orderOf(lowercased(left).compare(lowercased(right)));
}

bool localizedCaseInsensitiveContains(std::string_view text, std::string_view part) {
  // ICU refuses an empty pattern, and the fallback at the end would find an empty part at position
  // 0 and answer true.
  if (part.empty()) {
    return false;
  }
  // The search works on the collator's own copy, so the shared one keeps its settings.
  if (const auto* collator =
          dynamic_cast<const icu::RuleBasedCollator*>(caseInsensitiveCollator())) {
    std::unique_ptr<icu::RuleBasedCollator> searching(collator->clone());
    UErrorCode status = U_ZERO_ERROR;
    // The pattern comes first and the text second. The search uses `searching`, which is declared
    // before it and so is destroyed after it.
    icu::StringSearch search(icu::UnicodeString::fromUTF8(
                                 icu::StringPiece(part.data(), static_cast<int32_t>(part.size()))),
                             icu::UnicodeString::fromUTF8(
                                 icu::StringPiece(text.data(), static_cast<int32_t>(text.size()))),
                             searching.get(), nullptr, status);
    if (U_SUCCESS(status)) {
      const int32_t found = search.first(status);
      if (U_SUCCESS(status)) {
        // "Not found" is a final answer too; the fallback below runs only when there is no
        // rule-based collator or ICU reports an error.
        return found != USEARCH_DONE;
      }
    }
  }
  return lowercased(text).find(lowercased(part)) != std::string::npos;
}

std::string uppercased(std::string_view text) {
  // The run is taken by value because toUpper changes the string in place and returns a reference
  // to it, which is then moved out.
  return convertingValidRuns(
      text, [](icu::UnicodeString run) { return std::move(run.toUpper(icu::Locale::getRoot())); });
}

std::string canonicallyComposed(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  // ICU owns this shared instance, so it must not be deleted.
  const icu::Normalizer2* composer = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status)) {
    return std::string(text);
  }
  return convertingValidRuns(text, [composer](const icu::UnicodeString& run) {
    UErrorCode failure = U_ZERO_ERROR;
    icu::UnicodeString composed = composer->normalize(run, failure);
    // A run that fails to normalize is kept as it was. On success "e" followed by U+0301, three
    // bytes, becomes the two-byte "é".
    return U_SUCCESS(failure) ? composed : run;
  });
}

bool isUppercaseLetter(char32_t scalar) {
  constexpr uint32_t mask = U_GC_LU_MASK | U_GC_LT_MASK;
  return (U_GET_GC_MASK(static_cast<UChar32>(scalar)) & mask) != 0;
}

std::vector<std::string> nonEmptyPieces(std::string_view text, std::string_view separators) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  // For "a--b-" at "-", `start` goes 0, 2, 3, 5, 6: "a" and "b" are taken, and the empty stretches
  // at 2 and 5 are skipped. With no separators the whole text is one piece.
  while (start <= text.size()) {
    const std::size_t end = text.find_first_of(separators, start);
    const std::size_t stop = end == std::string_view::npos ? text.size() : end;
    if (stop > start) {
      pieces.emplace_back(text.substr(start, stop - start));
    }
    start = stop + 1;
  }
  return pieces;
}

std::string joined(const std::vector<std::string>& pieces, std::string_view separator) {
  std::string text;
  for (std::size_t index = 0; index < pieces.size(); ++index) {
    // The test is on the index, not on whether `text` is still empty, so an empty first piece
    // keeps its separator: "", "a" with "," gives ",a".
    if (index > 0) {
      text += separator;
    }
    text += pieces[index];
  }
  return text;
}

}  // namespace corvane::Text
