/*
 * Reads a table of quoted keys and texts in one forward pass and answers lookups from a sorted
 * map. `StringTable::parse` hands its map to a `Parser`, whose `run` fills it entry by entry and
 * stops at the first error. The parser's helpers share one position, a line count for error
 * reports, and `error_`, which holds a cause more exact than the caller's own message.
 */
#include "Foundation/Localization/StringTable.hpp"

#include <optional>

namespace corvane {
namespace {

// Good for one run: the position and any error stay as the last step left them. The text is only
// viewed, so it must outlive the parser.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  // The entries go into `entries`; the table returned on success is an empty sign of success.
  // After an error, `entries` may hold what was read before it.
  Expected<StringTable, StringTableError> run(
      std::map<std::string, std::string, std::less<>>& entries) {
    while (skipBlankAndComments()) {
      // The value or the semicolon may stand on a later line, so a duplicate is reported where its
      // entry began.
      const std::size_t entryLine = line_;
      std::optional<std::string> key = quoted();
      if (!key) {
        return failure("expected a quoted key");
      }
      // The result can be ignored: at the end of the text or after an unclosed comment the next
      // `consume` fails, and `failure` reports the cause.
      skipBlankAndComments();
      if (!consume('=')) {
        return failure("expected \"=\" after the key");
      }
      skipBlankAndComments();
      std::optional<std::string> value = quoted();
      if (!value) {
        return failure("expected a quoted text after \"=\"");
      }
      skipBlankAndComments();
      if (!consume(';')) {
        return failure("expected \";\" after the text");
      }
      if (!entries.emplace(std::move(*key), std::move(*value)).second) {
        return Unexpected(StringTableError{entryLine, "the key is given twice"});
      }
    }
    // The loop also ends on an unclosed comment, which must not pass for the end of the table.
    if (!error_.empty()) {
      return failure(error_);
    }
    return StringTable();
  }

 private:
  // A cause in `error_` wins over `message`: for `"a" = "b` without its closing quote the error is
  // "unclosed text", not the missing text after "=".
  Unexpected<StringTableError> failure(std::string message) const {
    return Unexpected(StringTableError{line_, error_.empty() ? std::move(message) : error_});
  }

  bool atEnd() const { return position_ >= text_.size(); }
  // Gives a null character past the end, so looking ahead never reads outside the text.
  char peek(std::size_t ahead = 0) const {
    return position_ + ahead < text_.size() ? text_[position_ + ahead] : '\0';
  }
  // Must not be called at the end of the text, since it reads the current character to count
  // lines.
  void advance() {
    if (text_[position_] == '\n') {
      ++line_;
    }
    ++position_;
  }
  bool consume(char expected) {
    if (atEnd() || peek() != expected) {
      return false;
    }
    advance();
    return true;
  }

  // Skips white space and comments; false at the end of the text or at an unclosed comment.
  bool skipBlankAndComments() {
    while (!atEnd()) {
      const char current = peek();
      if (current == ' ' || current == '\t' || current == '\n' || current == '\r') {
        advance();
      } else if (current == '/' && peek(1) == '/') {
        while (!atEnd() && peek() != '\n') {
          advance();
        }
      } else if (current == '/' && peek(1) == '*') {
        advance();
        advance();
        while (!atEnd() && !(peek() == '*' && peek(1) == '/')) {
          advance();
        }
        if (atEnd()) {
          error_ = "unclosed comment";
          return false;
        }
        advance();
        advance();
      } else {
        return true;
      }
    }
    return false;
  }

  // Without an opening quote it leaves `error_` empty and the caller's message applies; later
  // failures set `error_`.
  std::optional<std::string> quoted() {
    if (!consume('"')) {
      return std::nullopt;
    }
    std::string out;
    while (!atEnd()) {
      const char current = peek();
      if (current == '"') {
        advance();
        return out;
      }
      // The newline is not yet consumed, so the error names the line on which the text began.
      if (current == '\n') {
        error_ = "a text must end on its own line";
        return std::nullopt;
      }
      if (current == '\\') {
        advance();
        // A backslash at the very end makes `peek` give a null character, which falls to the
        // unknown escape.
        switch (peek()) {
          case '"':
            out += '"';
            break;
          case '\\':
            out += '\\';
            break;
          case 'n':
            out += '\n';
            break;
          case 't':
            out += '\t';
            break;
          case 'r':
            out += '\r';
            break;
          default:
            error_ = "unknown escape";
            return std::nullopt;
        }
        advance();
        continue;
      }
      out += current;
      advance();
    }
    error_ = "unclosed text";
    return std::nullopt;
  }

  std::string_view text_;
  std::size_t position_ = 0;
  std::size_t line_ = 1;
  std::string error_;
};

}  // namespace

Expected<StringTable, StringTableError> StringTable::parse(std::string_view text) {
  StringTable table;
  Expected<StringTable, StringTableError> parsed = Parser(text).run(table.entries_);
  if (!parsed) {
    return parsed;
  }
  return table;
}

// `std::less<>` lets the map search by view without building a string. The pointer refers into
// this table.
const std::string* StringTable::find(std::string_view key) const {
  const auto found = entries_.find(key);
  return found == entries_.end() ? nullptr : &found->second;
}

// The keys come out sorted, because the map keeps them in order.
std::vector<std::string> StringTable::keys() const {
  std::vector<std::string> keys;
  keys.reserve(entries_.size());
  for (const auto& [key, text] : entries_) {
    keys.push_back(key);
  }
  return keys;
}

}  // namespace corvane
