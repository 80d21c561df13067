/*
 * Expands printf-style texts without calling printf, so a bad translation cannot read arguments
 * that are not there. fill copies literal text, has readDirective parse at each percent sign, then
 * renders the chosen argument and pads it. argumentSignature walks a text with the same parser and
 * the same argument numbering, so its result describes what fill would use. Both must change
 * together if the numbering rules change. Nothing is shared between calls.
 */
#include "Foundation/Localization/FormatText.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <optional>

namespace corvane::FormatText {
namespace {

// The parts of one parsed directive. "%2$-5.1f" gives length 8, index 1, leftAlign, width 5,
// precision 1 and conversion 'f'.
struct Directive {
  std::size_t length = 0;            // characters from the '%' through the conversion
  std::optional<std::size_t> index;  // 0-based explicit position
  bool leftAlign = false;
  bool zeroPad = false;
  std::size_t width = 0;
  std::optional<int> precision;
  char conversion = '\0';
};

bool isDigit(char character) {
  return character >= '0' && character <= '9';
}

// Reads digits from `position` and moves it past them; without a digit it returns 0 and does not
// move. The value is capped at each step, so a long run of digits is consumed in full without
// overflow.
std::size_t readNumber(std::string_view text, std::size_t& position) {
  std::size_t number = 0;
  while (position < text.size() && isDigit(text[position])) {
    number = std::min<std::size_t>(number * 10 + static_cast<std::size_t>(text[position] - '0'),
                                   1'000'000);
    ++position;
  }
  return number;
}

// Reads the directive that starts at the '%' at `start`; nothing when it is malformed.
std::optional<Directive> readDirective(std::string_view text, std::size_t start) {
  Directive directive;
  std::size_t position = start + 1;
  const std::size_t digitsStart = position;
  const std::size_t number = readNumber(text, position);
  // Digits are an argument position only when '$' follows. Otherwise reading starts over at the
  // same digits, because in "%05d" they are the zero flag and the width. Position 0 is not
  // accepted, as positions count from 1.
  if (position > digitsStart && position < text.size() && text[position] == '$' && number > 0) {
    directive.index = number - 1;
    ++position;
  } else {
    position = digitsStart;
  }
  while (position < text.size()) {
    const char flag = text[position];
    if (flag == '-') {
      directive.leftAlign = true;
    } else if (flag == '0') {
      // Zeros are taken as flags before the width is read, so "%05d" gives zeroPad and width 5.
      // The other flags in this loop are skipped without effect.
      directive.zeroPad = true;
    } else if (flag != '+' && flag != ' ' && flag != '#' && flag != '\'') {
      break;
    }
    ++position;
  }
  directive.width = readNumber(text, position);
  if (position < text.size() && text[position] == '.') {
    ++position;
    // The cap keeps the output of fixed within its buffer: 309 digits of the largest double, a
    // sign, the point and 40 decimals make 351 characters. A '.' without digits means precision 0.
    directive.precision = static_cast<int>(std::min<std::size_t>(readNumber(text, position), 40));
  }
  // Length modifiers are skipped because the argument carries its own type.
  while (position < text.size() &&
         std::string_view("hlqzjtL").find(text[position]) != std::string_view::npos) {
    ++position;
  }
  // The text ended before a conversion letter, as in "50%" or "%5".
  if (position >= text.size()) {
    return std::nullopt;
  }
  directive.conversion = text[position];
  directive.length = position - start + 1;
  return directive;
}

// Groups conversions that render alike. '\0' marks those not rendered from an argument, which
// includes '%'.
char signatureLetter(char conversion) {
  switch (conversion) {
    case '@':
    case 's':
      return '@';
    case 'd':
    case 'i':
    case 'u':
      return 'd';
    case 'f':
      return 'f';
    default:
      return '\0';
  }
}

// std::to_chars ignores the locale, and 24 bytes hold the longest 64-bit value, 20 characters with
// its sign.
std::string decimal(std::int64_t value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string fixed(double value, int precision) {
  if (!std::isfinite(value)) {
    return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
  }
  char buffer[400];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
  return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("?");
}

// Drops the fraction, so 2.9 gives 2 and -2.9 gives -2. Converting an out-of-range double to an
// integer is undefined, so large values are clamped first; NaN would pass both comparisons and is
// handled before them.
std::int64_t truncated(double value) {
  if (std::isnan(value)) {
    return 0;
  }
  constexpr double limit = 9.2233720368547748e18;
  if (value >= limit) {
    return std::numeric_limits<std::int64_t>::max();
  }
  if (value <= -limit) {
    return std::numeric_limits<std::int64_t>::min();
  }
  return static_cast<std::int64_t>(value);
}

// The directive sets the form and the argument is converted to suit it. A double for %@ gets six
// decimals unless a precision is given, so 1.5 becomes "1.500000". Precision has no effect on
// texts or integers written in decimal.
std::string render(const Directive& directive, const FormatArgument& argument) {
  const auto& value = argument.value();
  switch (signatureLetter(directive.conversion)) {
    case '@':
      if (const auto* text = std::get_if<std::string>(&value)) {
        return *text;
      }
      if (const auto* integer = std::get_if<std::int64_t>(&value)) {
        return decimal(*integer);
      }
      return fixed(std::get<double>(value), directive.precision.value_or(6));
    case 'd':
      if (const auto* integer = std::get_if<std::int64_t>(&value)) {
        return decimal(*integer);
      }
      if (const auto* real = std::get_if<double>(&value)) {
        return decimal(truncated(*real));
      }
      return std::get<std::string>(value);
    default:  // 'f'
      if (const auto* real = std::get_if<double>(&value)) {
        return fixed(*real, directive.precision.value_or(6));
      }
      if (const auto* integer = std::get_if<std::int64_t>(&value)) {
        return fixed(static_cast<double>(*integer), directive.precision.value_or(6));
      }
      return std::get<std::string>(value);
  }
}

std::string padded(std::string text, const Directive& directive) {
  // Widths count bytes, as printf does; the tables only pad digits.
  if (text.size() >= directive.width) {
    return text;
  }
  const std::size_t missing = directive.width - text.size();
  if (directive.leftAlign) {
    return text + std::string(missing, ' ');
  }
  const bool numeric = signatureLetter(directive.conversion) != '@';
  // Zeros go after a minus sign: -5 under "%04d" becomes "-005". Left alignment has already
  // returned above and so wins over zero padding, and texts are padded with spaces.
  if (directive.zeroPad && numeric) {
    const std::size_t signLength = (!text.empty() && text[0] == '-') ? 1 : 0;
    return text.insert(signLength, std::string(missing, '0'));
  }
  return std::string(missing, ' ') + text;
}

}  // namespace

std::string fill(std::string_view format, std::span<const FormatArgument> arguments) {
  std::string out;
  out.reserve(format.size() + 16);
  std::size_t nextArgument = 0;
  std::size_t position = 0;
  while (position < format.size()) {
    const std::size_t percent = format.find('%', position);
    if (percent == std::string_view::npos) {
      out.append(format.substr(position));
      break;
    }
    out.append(format.substr(position, percent - position));
    const std::optional<Directive> directive = readDirective(format, percent);
    // Without a conversion letter there is no end to resume from, so the rest is copied as
    // written.
    if (!directive) {
      out.append(format.substr(percent));
      break;
    }
    const std::string_view written = format.substr(percent, directive->length);
    position = percent + directive->length;
    // Neither "%%" nor an unknown conversion uses up an argument, so the numbering of later
    // directives is unaffected.
    if (directive->conversion == '%') {
      out += '%';
      continue;
    }
    if (signatureLetter(directive->conversion) == '\0') {
      out.append(written);
      continue;
    }
    // An explicit position also moves the running count: in "%2$@ %@" the second directive takes
    // the third argument. The count advances even when the argument turns out to be absent.
    const std::size_t index = directive->index.value_or(nextArgument);
    nextArgument = index + 1;
    if (index >= arguments.size()) {
      out.append(written);
      continue;
    }
    out += padded(render(*directive, arguments[index]), *directive);
  }
  return out;
}

std::string fill(std::string_view format, std::initializer_list<FormatArgument> arguments) {
  return fill(format, std::span<const FormatArgument>(arguments.begin(), arguments.size()));
}

// The map orders letters by argument, not by place in the text, so "%2$@ %1$d" and "%d %@" both
// give "d@". When a position is used twice, the first letter is kept.
std::string argumentSignature(std::string_view format) {
  std::map<std::size_t, char> byPosition;
  std::size_t nextArgument = 0;
  std::size_t position = 0;
  while ((position = format.find('%', position)) != std::string_view::npos) {
    const std::optional<Directive> directive = readDirective(format, position);
    if (!directive) {
      break;
    }
    position += directive->length;
    const char letter = signatureLetter(directive->conversion);
    if (letter == '\0') {
      continue;
    }
    const std::size_t index = directive->index.value_or(nextArgument);
    nextArgument = index + 1;
    byPosition.emplace(index, letter);
  }
  std::string signature;
  for (const auto& [index, letter] : byPosition) {
    signature.resize(index, '?');
    signature += letter;
  }
  return signature;
}

}  // namespace corvane::FormatText
