/*
 * Turns a user's folders into candidate Firefox installations, and the text of a profiles.ini into
 * checked profile entries. Reading a folder passes its file's text to the parser, which gathers
 * one section at a time and keeps it when the next header or the end of the text arrives. A kept
 * entry still holds its path as written, so folderOf must be applied before it is used as a
 * location.
 */
#include <CleanupKit/Junk/FirefoxProfiles.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/KernelText.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane::FirefoxProfiles {
namespace {

constexpr std::size_t largestProfilesFile = 1 << 20;

// Every component of `path` (after a leading "/") names an entry: none empty, "." or "..".
bool hasOnlyNamedComponents(std::string_view path) {
  if (path.starts_with('/')) {
    path.remove_prefix(1);
  }
  // The last component is tested before the loop can succeed, so "a/" fails on the empty text
  // after its slash, as do "a//b" and "/" alone.
  while (true) {
    const std::size_t slash = path.find('/');
    const std::string_view component = path.substr(0, slash);
    if (component.empty() || component == "." || component == "..") {
      return false;
    }
    if (slash == std::string_view::npos) {
      return true;
    }
    path.remove_prefix(slash + 1);
  }
}

struct Section {
  bool isProfile = false;
  std::optional<std::string> path;
  bool isRelative = true;
};

void keep(std::vector<Profile>& profiles, const Section& section) {
  if (!section.isProfile || !section.path) {
    return;
  }
  const std::string& path = *section.path;
  const bool absolute = path.starts_with('/');
  // Equality catches both contradictions: a path marked relative that starts with "/", and one
  // marked absolute that does not.
  if (section.isRelative == absolute || !hasOnlyNamedComponents(path)) {
    return;
  }
  profiles.push_back({path, section.isRelative});
}

}  // namespace

std::vector<Installation> installations(const UserFolders& folders) {
  const std::string cache = Path::appendingComponent(folders.cache, "mozilla/firefox");
  const std::string flatpak = folders.home + "/.var/app/org.mozilla.firefox";
  const std::string snap = folders.home + "/snap/firefox/common";
  return {
      {folders.home + "/.mozilla/firefox", cache},
      {Path::appendingComponent(folders.config, "mozilla/firefox"), cache},
      {flatpak + "/.mozilla/firefox", flatpak + "/cache/mozilla/firefox"},
      {flatpak + "/config/mozilla/firefox", flatpak + "/cache/mozilla/firefox"},
      {snap + "/.mozilla/firefox", snap + "/.cache/mozilla/firefox"},
  };
}

std::vector<Profile> parse(std::string_view text) {
  std::vector<Profile> profiles;
  Section section;
  KernelText::forEachLine(text, [&](std::string_view raw) {
    const std::string_view line = KernelText::trimmed(raw);
    if (line.starts_with('[') && line.ends_with(']')) {
      keep(profiles, section);
      // Replacing the whole section resets the path and the relative flag, so nothing carries over
      // from the section before.
      section = Section{.isProfile = line.substr(1).starts_with("Profile")};
      return;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      return;
    }
    const std::string_view key = KernelText::trimmed(line.substr(0, equals));
    const std::string_view value = KernelText::trimmed(line.substr(equals + 1));
    // The first Path of a section wins, whereas a later IsRelative overrides an earlier one.
    if (key == "Path" && !section.path) {
      section.path = std::string(value);
    } else if (key == "IsRelative") {
      section.isRelative = value != "0";
    }
  });
  // No header follows the last section, so it has to be kept here.
  keep(profiles, section);
  return profiles;
}

std::vector<Profile> read(std::string_view profilesFolder) {
  const Result<std::string> text = FileSystem::readFile(
      Path::appendingComponent(profilesFolder, "profiles.ini"), largestProfilesFile);
  return text ? parse(*text) : std::vector<Profile>{};
}

std::string folderOf(const Profile& profile, std::string_view profilesFolder) {
  return profile.isRelative ? Path::appendingComponent(profilesFolder, profile.path)
                            : Path::standardize(profile.path);
}

}  // namespace corvane::FirefoxProfiles
