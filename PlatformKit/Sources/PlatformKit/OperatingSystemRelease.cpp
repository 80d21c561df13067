/*
 * Turns the key=value text of an os-release file into optional strings and chooses display names
 * from them. `read` hands the first file it can read to `parse`, which strips quoting from each
 * value through `shellValue` and stores it only when something is left. A field filled by `parse`
 * is therefore never empty, so `shortName` and `fullName` can choose by presence alone.
 */
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/KernelText.hpp>
#include <PlatformKit/OperatingSystemRelease.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane {
namespace {

// An os-release file is a few hundred bytes; anything far larger is not one.
constexpr std::size_t readLimit = 64 * 1024;

std::string shellValue(std::string_view raw) {
  raw = KernelText::trimmed(raw);
  // The size test keeps a lone quote character from counting as both the opening and the closing
  // quote.
  if (raw.size() >= 2 && (raw.front() == '"' || raw.front() == '\'') && raw.back() == raw.front()) {
    raw = raw.substr(1, raw.size() - 2);
  }
  std::string value;
  for (std::size_t index = 0; index < raw.size(); ++index) {
    // A backslash at the very end has nothing to escape and is kept as it is.
    if (raw[index] == '\\' && index + 1 < raw.size()) {
      ++index;
    }
    value.push_back(raw[index]);
  }
  return std::string(KernelText::trimmed(value));
}

}  // namespace

OperatingSystemRelease OperatingSystemRelease::parse(std::string_view text) {
  OperatingSystemRelease release;
  KernelText::forEachLine(text, [&](std::string_view line) {
    line = KernelText::trimmed(line);
    // Only the first "=" splits the line, so `A=b=c` gives the value `b=c`.
    const std::size_t equals = line.find('=');
    if (line.starts_with('#') || equals == std::string_view::npos) {
      return;
    }
    const std::string_view key = KernelText::trimmed(line.substr(0, equals));
    std::string value = shellValue(line.substr(equals + 1));
    if (value.empty()) {
      return;
    }
    if (key == "NAME") {
      release.name = std::move(value);
    } else if (key == "PRETTY_NAME") {
      release.prettyName = std::move(value);
    } else if (key == "VERSION_ID") {
      release.versionID = std::move(value);
    }
  });
  return release;
}

OperatingSystemRelease OperatingSystemRelease::read(std::string_view etcFolder) {
  if (etcFolder.empty()) {
    return {};
  }
  const std::string beside =
      Path::appendingComponent(Path::deletingLastComponent(etcFolder), "usr/lib/os-release");
  // The first readable file decides, even when it yields no field.
  for (const std::string& file : {Path::appendingComponent(etcFolder, "os-release"), beside}) {
    if (const Result<std::string> text = FileSystem::readFile(file, readLimit)) {
      return parse(*text);
    }
  }
  return {};
}

std::optional<std::string> OperatingSystemRelease::shortName() const {
  return name ? name : prettyName;
}

std::optional<std::string> OperatingSystemRelease::fullName() const {
  if (prettyName) {
    return prettyName;
  }
  if (name && versionID) {
    return *name + " " + *versionID;
  }
  return name;
}

}  // namespace corvane
