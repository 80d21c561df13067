/*
 * Parses the text of a desktop entry and answers which name to show and which program it starts.
 * parse pulls lines with takeSignificantLine, undoes escapes with unescapedString and cuts the
 * command into arguments with splitExec; localizedName and program then work on the stored fields
 * alone. The first occurrence of a key wins. A text without the group, a type or a name is
 * rejected, while a command that cannot be split only leaves exec empty.
 */
#include <PlatformKit/DesktopEntry.hpp>
#include <PlatformKit/KernelText.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane {
namespace {

constexpr std::string_view groupHeader = "[Desktop Entry]";
constexpr std::string_view fieldCodeLetters = "fFuUdDnNickvm";

// Matches only an argument that is a field code as a whole: "%U" does, "--file=%f" and "%%" do
// not.
bool isFieldCode(std::string_view argument) {
  return argument.size() == 2 && argument[0] == '%' &&
         fieldCodeLetters.find(argument[1]) != std::string_view::npos;
}

// Accepts "A=1" and "A=", but not "=1", "A" or "-u=x".
bool isAssignment(std::string_view argument) {
  return !argument.empty() && argument.front() != '-' && argument.find('=') != 0 &&
         argument.find('=') != std::string_view::npos;
}

// "zh-CN" -> {"zh_CN", "zh"}.
std::vector<std::string> localeKeys(std::string_view tag) {
  // Keys go from specific to general, because localizedName takes the first hit. "zh-Hans-CN"
  // gives "zh_CN" and "zh", while "zh-Hans" gives only "zh".
  std::vector<std::string> keys;
  const std::size_t dash = tag.find('-');
  const std::string language(tag.substr(0, dash));
  if (language.empty()) {
    return keys;
  }
  if (dash != std::string_view::npos) {
    std::string_view rest = tag.substr(dash + 1);
    // A script subtag ("Latn") sits between language and territory; locale keys have none.
    if (const std::size_t next = rest.find('-'); next != std::string_view::npos) {
      rest = rest.substr(next + 1);
    } else if (rest.size() == 4) {
      rest = {};
    }
    if (!rest.empty()) {
      keys.push_back(language + "_" + std::string(rest));
    }
  }
  keys.push_back(language);
  return keys;
}

}  // namespace

// Cuts the consumed lines off the front of text, so repeated calls walk through it. The returned
// view points into the caller's buffer, which must outlive it. A last line without a newline is
// taken whole and leaves text empty.
std::optional<std::string_view> DesktopEntry::takeSignificantLine(std::string_view& text) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = KernelText::trimmed(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.front() != '#') {
      return line;
    }
  }
  return std::nullopt;
}

std::string DesktopEntry::unescapedString(std::string_view value) {
  std::string result;
  result.reserve(value.size());
  for (std::size_t index = 0; index < value.size(); ++index) {
    // A backslash at the very end has nothing to escape and is kept as it is.
    if (value[index] != '\\' || index + 1 == value.size()) {
      result += value[index];
      continue;
    }
    switch (value[index + 1]) {
      case 's':
        result += ' ';
        break;
      case 'n':
        result += '\n';
        break;
      case 't':
        result += '\t';
        break;
      case 'r':
        result += '\r';
        break;
      case '\\':
        result += '\\';
        break;
      default:
        // An unknown escape keeps its backslash. The continue skips the extra step below, so the
        // following character is handled in the next round and "\;" comes out unchanged.
        result += value[index];
        continue;
    }
    ++index;
  }
  return result;
}

// The order of languages outranks how exact a match is: for {"fr-CA", "en"} the keys tried are
// "fr_CA", "fr" and "en", then the plain name. Empty translations are passed over.
std::string DesktopEntry::localizedName(const std::vector<std::string>& languages) const {
  for (const std::string& tag : languages) {
    for (const std::string& key : localeKeys(tag)) {
      if (const auto found = localizedNames.find(key);
          found != localizedNames.end() && !found->second.empty()) {
        return found->second;
      }
    }
  }
  return name;
}

// Names a program only for a plain command: one executable followed by nothing but options and
// field codes. "env A=1 viewer --new %U" gives "viewer", whereas "sh start.sh" gives nothing
// because of its further operand.
std::optional<std::string> DesktopEntry::program() const {
  std::size_t index = 0;
  if (!exec.empty() && Path::lastComponent(exec[0]) == "env") {
    index = 1;
    while (index < exec.size() && isAssignment(exec[index])) {
      ++index;
    }
  }
  if (index >= exec.size() || exec[index].empty() || exec[index].front() == '-' ||
      exec[index].front() == '%') {
    return std::nullopt;
  }
  for (std::size_t later = index + 1; later < exec.size(); ++later) {
    if (!isFieldCode(exec[later]) && !exec[later].starts_with('-')) {
      return std::nullopt;
    }
  }
  return exec[index];
}

std::optional<DesktopEntry> DesktopEntry::parse(std::string_view text, std::string id,
                                                std::string path) {
  DesktopEntry entry;
  entry.id = std::move(id);
  entry.path = std::move(path);
  bool inGroup = false;
  bool sawGroup = false;
  bool hasType = false;
  bool hasName = false;
  bool hasExec = false;
  bool hasNoDisplay = false;
  bool hasHidden = false;
  bool hasIcon = false;
  while (const std::optional<std::string_view> next = takeSignificantLine(text)) {
    const std::string_view line = *next;
    if (line.front() == '[') {
      if (sawGroup) {
        break;  // only the first group describes the entry
      }
      // A different group ahead of the header leaves both flags false, so its keys are skipped and
      // the search goes on. Once the header was seen, the next group line ends the loop.
      inGroup = line == groupHeader;
      sawGroup = inGroup;
      continue;
    }
    const std::size_t equals = line.find('=');
    if (!inGroup || equals == std::string_view::npos) {
      continue;
    }
    const std::string_view key = KernelText::trimmed(line.substr(0, equals));
    const std::string_view value = KernelText::trimmed(line.substr(equals + 1));
    if (key == "Type" && !hasType) {
      entry.type = unescapedString(value);
      hasType = true;
    } else if (key == "Name" && !hasName) {
      entry.name = unescapedString(value);
      hasName = true;
    } else if (key.starts_with("Name[") && key.ends_with(']')) {
      // "Name[" takes 5 characters and "]" one more, so the 11 characters of "Name[zh_CN]" leave
      // the 5 of "zh_CN". emplace keeps the first value for a repeated locale.
      entry.localizedNames.emplace(std::string(key.substr(5, key.size() - 6)),
                                   unescapedString(value));
    } else if (key == "Exec" && !hasExec) {
      // Set even when splitting fails, so a later Exec line cannot replace a malformed first one.
      hasExec = true;
      entry.exec = splitExec(value).value_or(std::vector<std::string>{});
    } else if (key == "NoDisplay" && !hasNoDisplay) {
      entry.noDisplay = value == "true";
      hasNoDisplay = true;
    } else if (key == "Hidden" && !hasHidden) {
      entry.hidden = value == "true";
      hasHidden = true;
    } else if (key == "Icon" && !hasIcon) {
      entry.icon = unescapedString(value);
      hasIcon = true;
    }
  }
  if (!sawGroup || !hasType || !hasName) {
    return std::nullopt;
  }
  return entry;
}

// Undoes two layers in order: the escapes common to string values, then the quoting of the
// command. Inside quotes, \\$5 in the file first becomes \$5 and then $5.
std::optional<std::vector<std::string>> DesktopEntry::splitExec(std::string_view value) {
  const std::string text = unescapedString(value);
  std::vector<std::string> arguments;
  std::string current;
  // Kept apart from whether current is empty, so that a quoted "" still yields an empty argument
  // while a run of blanks yields none.
  bool inArgument = false;
  bool quoted = false;
  for (std::size_t index = 0; index < text.size(); ++index) {
    const char character = text[index];
    if (quoted) {
      if (character == '"') {
        quoted = false;
      } else if (character == '\\' && index + 1 < text.size() &&
                 std::string_view("\"`$\\").find(text[index + 1]) != std::string_view::npos) {
        current += text[++index];
      } else {
        current += character;
      }
    } else if (character == ' ' || character == '\t') {
      if (inArgument) {
        arguments.push_back(std::move(current));
        current.clear();
        inArgument = false;
      }
    } else if (character == '"') {
      quoted = true;
      inArgument = true;
    } else {
      current += character;
      inArgument = true;
    }
  }
  // An unclosed quote makes the whole command invalid; the arguments collected so far are
  // discarded.
  if (quoted) {
    return std::nullopt;
  }
  if (inArgument) {
    arguments.push_back(std::move(current));
  }
  return arguments;
}

}  // namespace corvane
