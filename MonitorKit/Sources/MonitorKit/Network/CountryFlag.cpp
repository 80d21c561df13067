/*
 * Cleans up country codes and names and builds flags and labels from them. `normalizedCode` is the
 * gate for raw codes, and `codeFromCountryName` tries the name table before handing the text to
 * that gate. `storedCode` and `flagEmoji` prefer the code and fall back to the name, and
 * `placeLabel` joins the results. An empty optional passes through each step as "not known", so
 * callers can chain them without checks. The one shared piece of state is the name table, which is
 * filled on first use.
 */
#include <unordered_map>
#include <vector>

#include <MonitorKit/Network/CountryFlag.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane::CountryFlag {
namespace {

constexpr char32_t regionalIndicatorOffset = 127397;  // U+0041 "A" becomes U+1F1E6

// Lower-case country names (composed form) to their codes; built once, never changed.
const std::unordered_map<std::string, std::string>& nameToCode() {
  // Initialising a function-local static is thread-safe: concurrent first callers wait until the
  // table is complete, and later ones read it without a lock.
  static const auto table = [] {
    const std::vector<std::pair<const char*, std::vector<const char*>>> rows = {
        {"JP", {"japan", "日本"}},
        {"US", {"united states", "united states of america", "usa", "us", "美国"}},
        {"CN", {"china", "中国", "people's republic of china"}},
        {"HK", {"hong kong", "香港"}},
        {"TW", {"taiwan", "台灣", "台湾"}},
        {"KR", {"south korea", "korea", "korea, republic of", "韩国", "韓國"}},
        {"SG", {"singapore", "新加坡"}},
        {"GB", {"united kingdom", "great britain", "uk", "england", "英国"}},
        {"DE", {"germany", "德国", "deutschland"}},
        {"FR", {"france", "法国"}},
        {"CA", {"canada", "加拿大"}},
        {"AU", {"australia", "澳大利亚"}},
        {"IN", {"india", "印度"}},
        {"RU", {"russia", "russian federation", "俄罗斯"}},
        {"BR", {"brazil", "巴西"}},
        {"NL", {"netherlands", "荷兰"}},
        {"CH", {"switzerland", "瑞士"}},
        {"SE", {"sweden", "瑞典"}},
        {"NO", {"norway", "挪威"}},
        {"FI", {"finland", "芬兰"}},
        {"IT", {"italy", "意大利"}},
        {"ES", {"spain", "西班牙"}},
        {"PT", {"portugal", "葡萄牙"}},
        {"IE", {"ireland", "爱尔兰"}},
        {"PL", {"poland", "波兰"}},
        {"TR", {"turkey", "t\u00fcrkiye", "土耳其"}},
        {"TH", {"thailand", "泰国"}},
        {"VN", {"vietnam", "viet nam", "越南"}},
        {"ID", {"indonesia", "印度尼西亚"}},
        {"MY", {"malaysia", "马来西亚"}},
        {"PH", {"philippines", "菲律宾"}},
        {"MX", {"mexico", "墨西哥"}},
        {"AR", {"argentina", "阿根廷"}},
        {"NZ", {"new zealand", "新西兰"}},
        {"AE", {"united arab emirates", "uae", "阿联酋"}},
        {"IL", {"israel", "以色列"}},
        {"ZA", {"south africa", "南非"}},
        {"MO", {"macao", "macau", "澳门", "澳門"}},
    };
    std::unordered_map<std::string, std::string> table;
    for (const auto& [code, names] : rows) {
      for (const char* name : names) {
        // Keys are composed in the same way as the lookup text, otherwise "ü" as one scalar and as
        // "u" plus a mark would not match. `emplace` keeps the first code if a name appears twice.
        table.emplace(Text::canonicallyComposed(name), code);
      }
    }
    return table;
  }();
  return table;
}

// Writes one scalar as one to four bytes, six bits per continuation byte. U+1F1EF, the indicator
// for "J", becomes F0 9F 87 AF.
void appendUtf8(std::string& out, char32_t scalar) {
  if (scalar < 0x80) {
    out.push_back(static_cast<char>(scalar));
  } else if (scalar < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (scalar >> 6)));
    out.push_back(static_cast<char>(0x80 | (scalar & 0x3F)));
  } else if (scalar < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (scalar >> 12)));
    out.push_back(static_cast<char>(0x80 | ((scalar >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (scalar & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (scalar >> 18)));
    out.push_back(static_cast<char>(0x80 | ((scalar >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((scalar >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (scalar & 0x3F)));
  }
}

// The trimmed text, or nothing when that is empty.
std::optional<std::string> presentTrimmed(std::optional<std::string_view> text) {
  if (!text) {
    return std::nullopt;
  }
  std::string trimmed = Text::trimmingWhitespaceAndNewlines(*text);
  if (trimmed.empty()) {
    return std::nullopt;
  }
  return trimmed;
}

}  // namespace

std::optional<std::string> normalizedCode(std::optional<std::string_view> raw) {
  std::optional<std::string> text = presentTrimmed(raw);
  if (!text) {
    return std::nullopt;
  }
  // Texts of one or two characters skip the cut, so "a-" stays whole and fails the letter test
  // below.
  if (Text::characterCount(*text) > 2 && text->find('-') != std::string::npos) {
    // A region tag such as "us-ca" keeps its country part; "---" keeps itself.
    const std::size_t start = text->find_first_not_of('-');
    // Leading hyphens are skipped, then the text up to the next hyphen is kept: "us-ca" gives
    // "us". For "-us" no later hyphen exists, so the length is huge and `substr` stops at the end
    // of the text.
    if (start != std::string::npos) {
      *text = text->substr(start, text->find('-', start) - start);
    }
  }
  std::string upper = Text::uppercased(*text);
  const std::optional<std::u32string> scalars = Text::scalars(upper);
  // Scalars are counted rather than bytes, and only after upper-casing, as that can change a
  // text's length.
  if (!scalars || scalars->size() != 2 || !Text::isUppercaseLetter((*scalars)[0]) ||
      !Text::isUppercaseLetter((*scalars)[1])) {
    return std::nullopt;
  }
  return upper;
}

std::optional<std::string> codeFromCountryName(std::optional<std::string_view> name) {
  const std::optional<std::string> trimmed = presentTrimmed(name);
  if (!trimmed) {
    return std::nullopt;
  }
  const std::string lowered = Text::lowercased(*trimmed);
  const auto& table = nameToCode();
  // The table holds lower-case composed keys, so the name must go through both steps before the
  // lookup.
  if (const auto found = table.find(Text::canonicallyComposed(lowered)); found != table.end()) {
    return found->second;
  }
  // Reached only when the table has no match. That order matters for "uk", which as a name gives
  // GB, while `normalizedCode` alone would give UK.
  return normalizedCode(lowered);
}

std::optional<std::string> emojiForCode(std::optional<std::string_view> raw) {
  const std::optional<std::string> code = normalizedCode(raw);
  if (!code) {
    return std::nullopt;
  }
  std::string flag;
  for (const char32_t scalar : Text::scalars(*code).value_or(std::u32string())) {
    const char32_t shifted = scalar + regionalIndicatorOffset;
    // Keeps values that are not Unicode scalars away from `appendUtf8`, which does no range check
    // itself. "A" to "Z" land on U+1F1E6 to U+1F1FF and pass.
    if (shifted > 0x10FFFF || (shifted >= 0xD800 && shifted <= 0xDFFF)) {
      return std::nullopt;
    }
    appendUtf8(flag, shifted);
  }
  return flag;
}

std::optional<std::string> placeLabel(std::optional<std::string_view> city,
                                      std::optional<std::string_view> country,
                                      std::optional<std::string_view> countryCode) {
  const std::optional<std::string> trimmedCity = presentTrimmed(city);
  const std::optional<std::string> trimmedCountry = presentTrimmed(country);
  // The code is derived even if the caller gave none, so the country "Japan" alone is enough for
  // the JP flag.
  const std::optional<std::string> code = storedCode(countryCode, trimmedCountry);
  const std::optional<std::string> flag = code ? emojiForCode(*code) : std::nullopt;

  std::string joined;
  // The separator is added only once something precedes it, so a missing city or country leaves no
  // stray dot.
  for (const auto* part : {&trimmedCity, &trimmedCountry}) {
    if (*part) {
      joined += joined.empty() ? **part : " \u00b7 " + **part;
    }
  }
  // With neither city nor country the flag stands alone, or the result is empty if there is no
  // flag either.
  if (joined.empty()) {
    return flag;
  }
  return flag ? *flag + " " + joined : joined;
}

std::optional<std::string> flagEmoji(std::optional<std::string_view> countryCode,
                                     std::optional<std::string_view> country) {
  // Any two letters that normalise win here, even "ZZ", and the name is then not consulted.
  if (std::optional<std::string> flag = emojiForCode(countryCode)) {
    return flag;
  }
  // The temporary string behind the view lives until the end of this full expression, so
  // `emojiForCode` can still read it.
  return emojiForCode(codeFromCountryName(country));
}

std::optional<std::string> storedCode(std::optional<std::string_view> countryCode,
                                      std::optional<std::string_view> country) {
  if (std::optional<std::string> code = normalizedCode(countryCode)) {
    return code;
  }
  return codeFromCountryName(country);
}

}  // namespace corvane::CountryFlag
