// Reading the command line of a systemd user unit.
#include <algorithm>

#include <CleanupKit/CliTools/CliAgentDefinition.hpp>
#include <PlatformKit/KernelText.hpp>

namespace corvane {
namespace {

// The logical lines of a unit file: a line ending in a backslash goes on in the next one, the
// backslash standing for a space.
std::vector<std::string> logicalLines(std::string_view text) {
  std::vector<std::string> lines;
  std::string pending;
  bool continuing = false;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    std::string_view line = text.substr(start, end - start);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
      line.remove_suffix(1);
    }
    if (line.ends_with('\\')) {
      pending.append(line.substr(0, line.size() - 1));
      pending += ' ';
      continuing = true;
    } else {
      pending.append(line);
      lines.push_back(std::move(pending));
      pending.clear();
      continuing = false;
    }
    start = end + 1;
  }
  if (continuing) {
    lines.push_back(std::move(pending));
  }
  return lines;
}

// The value of the first command line that "ExecStart=" of [Service] holds after the last empty
// assignment.
std::optional<std::string> firstExecStart(std::string_view text) {
  std::string section;
  std::optional<std::string> first;
  for (const std::string& rawLine : logicalLines(text)) {
    const std::string_view line = KernelText::trimmed(rawLine);
    if (line.empty() || line.starts_with('#') || line.starts_with(';')) {
      continue;
    }
    if (line.starts_with('[')) {
      const std::size_t close = line.find(']');
      section =
          close == std::string_view::npos ? std::string() : std::string(line.substr(1, close - 1));
      continue;
    }
    const std::size_t equals = line.find('=');
    if (section != "Service" || equals == std::string_view::npos ||
        KernelText::trimmed(line.substr(0, equals)) != "ExecStart") {
      continue;
    }
    const std::string_view value = KernelText::trimmed(line.substr(equals + 1));
    if (value.empty()) {
      first.reset();
    } else if (!first) {
      first = std::string(value);
    }
  }
  return first;
}

char escaped(char code) {
  switch (code) {
    case 'n':
      return '\n';
    case 't':
      return '\t';
    case 'r':
      return '\r';
    case 's':
      return ' ';
    default:
      return code;
  }
}

// The words of one command line: blanks separate words outside quotes, double and single quotes
// group, a backslash escapes the next character, "%h" is the home folder and "%%" a "%". A lone ";"
// ends the command line.
std::vector<std::string> commandWords(std::string_view line, std::string_view home) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  char quote = 0;
  const auto finishWord = [&] {
    if (inWord) {
      words.push_back(std::move(word));
    }
    word.clear();
    inWord = false;
  };
  for (std::size_t index = 0; index < line.size(); ++index) {
    const char character = line[index];
    const bool hasNext = index + 1 < line.size();
    if (quote == 0 && (character == ' ' || character == '\t')) {
      finishWord();
      continue;
    }
    inWord = true;
    if (character == '\\' && hasNext) {
      word += escaped(line[++index]);
    } else if (character == '%' && hasNext && line[index + 1] == 'h') {
      word.append(home);
      ++index;
    } else if (character == '%' && hasNext && line[index + 1] == '%') {
      word += '%';
      ++index;
    } else if (quote == 0 && (character == '"' || character == '\'')) {
      quote = character;
    } else if (quote != 0 && character == quote) {
      quote = 0;
    } else {
      word += character;
    }
  }
  finishWord();
  if (const auto end = std::find(words.begin(), words.end(), ";"); end != words.end()) {
    words.erase(end, words.end());
  }
  return words;
}

}  // namespace

CliAgentDefinition CliAgentDefinition::fromSystemdUnit(std::string_view text,
                                                       std::string_view home) {
  CliAgentDefinition definition;
  const std::optional<std::string> execStart = firstExecStart(text);
  if (!execStart) {
    return definition;
  }
  std::string_view line = *execStart;
  bool separateName = false;
  while (!line.empty() && std::string_view("-@:+!").find(line.front()) != std::string_view::npos) {
    separateName = separateName || line.front() == '@';
    line.remove_prefix(1);
  }
  definition.arguments = commandWords(line, home);
  if (separateName && definition.arguments.size() >= 2) {
    definition.arguments.erase(definition.arguments.begin() + 1);
  }
  return definition;
}

}  // namespace corvane
