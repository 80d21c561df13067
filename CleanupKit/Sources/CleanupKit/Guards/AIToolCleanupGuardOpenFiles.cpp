// The AI tool guard's open-file probes, which the browser guard shares: lsof over the whole
// system for folders, lsof over one database and its companions for files.
#include <CleanupKit/AITools/AIToolCleanupScanner.hpp>
#include <CleanupKit/Guards/AIToolCleanupGuard.hpp>
#include <CleanupKit/Guards/BrowserProcessRecognition.hpp>
#include <CleanupKit/PathRules/PathGate.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/ProcessRunner.hpp>

namespace corvane {
namespace {

// Runs lsof with `arguments` after "-w", which keeps warnings about file systems it cannot
// examine out of standard error; nothing when it could not start.
std::optional<ProcessRunResult> runLsof(const std::string& lsof,
                                        const std::vector<std::string>& arguments, double timeout,
                                        const CleanupProbeSettings& settings) {
  std::vector<std::string> command = {lsof, "-w"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  ProcessRunner::Outcome outcome =
      ProcessRunner::runSync(command, std::nullopt, std::nullopt, timeout,
                             ProcessOutputLimits(CleanupProbeSettings::outputBytes,
                                                 CleanupProbeSettings::errorOutputBytes),
                             cancellationPoll(settings.cancellation));
  if (!outcome) {
    return std::nullopt;
  }
  return std::move(outcome).value();
}

bool ranToTheEnd(const ProcessRunResult& result) {
  return !result.timedOut && !result.wasCancelled && !result.outputLimitExceeded &&
         result.terminationSignal == 0;
}

int hexDigit(char character) {
  if (character >= '0' && character <= '9') {
    return character - '0';
  }
  if (character >= 'a' && character <= 'f') {
    return character - 'a' + 10;
  }
  if (character >= 'A' && character <= 'F') {
    return character - 'A' + 10;
  }
  return -1;
}

// The character that a backslash followed by `letter` stands for in lsof's output.
std::optional<char> escapedCharacter(char letter) {
  switch (letter) {
    case '\\':
      return '\\';
    case 'n':
      return '\n';
    case 't':
      return '\t';
    case 'r':
      return '\r';
    case 'b':
      return '\b';
    case 'f':
      return '\f';
    default:
      return std::nullopt;
  }
}

// lsof writes a backslash as "\\", a few control characters as "\n", "\t", "\r", "\b", "\f",
// and bytes it cannot print (non-ASCII in the C locale) as "\xHH"; this gives the path's bytes
// back so they compare with the file system's.
std::string unescapedName(std::string_view text) {
  std::string name;
  name.reserve(text.size());
  for (std::size_t index = 0; index < text.size(); ++index) {
    const std::string_view rest = text.substr(index);
    if (rest.size() >= 4 && rest.starts_with("\\x") && hexDigit(rest[2]) >= 0 &&
        hexDigit(rest[3]) >= 0) {
      name += static_cast<char>(hexDigit(rest[2]) * 16 + hexDigit(rest[3]));
      index += 3;
      continue;
    }
    if (rest.size() >= 2 && rest[0] == '\\') {
      const std::optional<char> control = escapedCharacter(rest[1]);
      if (control) {
        name += *control;
        ++index;
        continue;
      }
    }
    name += rest[0];
  }
  return name;
}

// The "n" lines of lsof's field output that name a path. Read as bytes: a file name that is not
// UTF-8 must not hide the other open files.
std::set<std::string> openPathsOf(const ProcessRunResult::Bytes& output) {
  const std::string_view text(reinterpret_cast<const char*>(output.data()), output.size());
  std::set<std::string> paths;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = text.substr(start, end - start);
    if (line.size() > 1 && line[0] == 'n' && line[1] == '/') {
      paths.insert(unescapedName(line.substr(1)));
    }
    start = end + 1;
  }
  return paths;
}

AIToolCleanupActivity fileState(const std::string& path, const CleanupProbeSettings& settings) {
  const std::optional<std::string> lsof = settings.lsofExecutable();
  const std::vector<std::string> family = BrowserProcessRecognition::sqliteFamily(path);
  if (!lsof || family.empty()) {
    return AIToolCleanupActivity::unknown;
  }
  std::vector<std::string> arguments = {"-nP", "-Fpn", "--"};
  arguments.insert(arguments.end(), family.begin(), family.end());
  const std::optional<ProcessRunResult> result =
      runLsof(*lsof, arguments, settings.openFileProbeTimeout, settings);
  if (!result || !ranToTheEnd(*result)) {
    return AIToolCleanupActivity::unknown;
  }
  if (!result->stdout.empty()) {
    return AIToolCleanupActivity::inUse;
  }
  return result->exitCode == 1 && result->stderr.empty() ? AIToolCleanupActivity::idle
                                                         : AIToolCleanupActivity::unknown;
}

}  // namespace

std::optional<std::set<std::string>> AIToolCleanupGuard::captureOpenFilePaths(
    const CleanupProbeSettings& settings) {
  const std::optional<std::string> lsof = settings.lsofExecutable();
  if (!lsof) {
    return std::nullopt;
  }
  const std::optional<ProcessRunResult> result =
      runLsof(*lsof, {"-nP", "-Fn"}, settings.openFileListingTimeout, settings);
  if (!result || !ranToTheEnd(*result) || (result->exitCode != 0 && result->exitCode != 1)) {
    return std::nullopt;
  }
  return openPathsOf(result->stdout);
}

AIToolCleanupActivity AIToolCleanupGuard::openFileActivity(
    std::string_view path, const std::optional<std::set<std::string>>& openPaths) {
  if (!openPaths || !FileSystem::exists(path)) {
    return AIToolCleanupActivity::unknown;
  }
  for (const std::string& form : {Path::standardize(path), PathGate::normalize(path),
                                  AIToolCleanupScanner::physicalPath(path)}) {
    if (form.empty()) {
      continue;
    }
    const std::string prefix = form.ends_with('/') ? form : form + "/";
    for (auto open = openPaths->lower_bound(form); open != openPaths->end(); ++open) {
      if (*open == form || open->starts_with(prefix)) {
        return AIToolCleanupActivity::inUse;
      }
      if (!open->starts_with(form)) {
        break;
      }
    }
  }
  return AIToolCleanupActivity::idle;
}

AIToolCleanupActivity AIToolCleanupGuard::liveOpenFileState(const std::string& path,
                                                            const CleanupProbeSettings& settings) {
  if (!FileSystem::exists(path)) {
    return AIToolCleanupActivity::unknown;
  }
  if (FileSystem::isDirectory(path)) {
    return openFileActivity(path, captureOpenFilePaths(settings));
  }
  return fileState(path, settings);
}

}  // namespace corvane
