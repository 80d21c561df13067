#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <PlatformKit/Text.hpp>

namespace corvane::Text {
namespace {

bool isAscii(std::string_view text) {
  for (const char byte : text) {
    if (static_cast<unsigned char>(byte) >= 0x80) {
      return false;
    }
  }
  return true;
}

void appendLowercasedRun(std::string& out, std::string_view run) {
  if (run.empty()) {
    return;
  }
  icu::UnicodeString::fromUTF8(icu::StringPiece(run.data(), static_cast<int32_t>(run.size())))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(out);
}

}  // namespace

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
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  int32_t runStart = 0;
  int32_t offset = 0;
  while (offset < length) {
    const int32_t start = offset;
    UChar32 codePoint = 0;
    U8_NEXT(bytes, offset, length, codePoint);
    if (codePoint < 0) {
      appendLowercasedRun(out, text.substr(runStart, start - runStart));
      out.append(text.substr(start, offset - start));
      runStart = offset;
    }
  }
  appendLowercasedRun(out, text.substr(runStart));
  return out;
}

}  // namespace corvane::Text
