/*
 * Locates Flatpak installation folders and scans their app folders for deployed branches.
 * Overrides, the platform context and, for readAll, the configuration files first give a list of
 * folders and a flag for whether those sources could be used. The read overload taking a vector
 * then has ApplicationReader walk the id, arch and branch folders and append what it finds. A
 * failure doesn't end the work but clears isComplete, and the flags of both stages are joined at
 * the end. The queries branches, current and mayHold use that finished snapshot without touching
 * the disk.
 */
#include <algorithm>
#include <cstdlib>

#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/FlatpakInstallations.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane {
namespace {

constexpr std::size_t maximumIdLength = 255;
constexpr std::size_t largestConfigurationFile = 1 << 20;

// Spelled-out ranges keep the answer independent of the locale, which std::isalpha would follow,
// and refuse bytes outside ASCII.
bool isAsciiLetter(char character) {
  return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z');
}

bool isAsciiDigit(char character) {
  return character >= '0' && character <= '9';
}

// An arch or branch component: letters, digits, "_", "-" and "." but not "." or "..".
bool isPlainComponent(std::string_view name) {
  // all_of is true for an empty range, and the dot is an accepted character, so these three names
  // would pass the test below. As "/" is refused there, an accepted name stays one component of a
  // path.
  if (name.empty() || name == "." || name == "..") {
    return false;
  }
  return std::all_of(name.begin(), name.end(), [](char character) {
    return isAsciiLetter(character) || isAsciiDigit(character) || character == '_' ||
           character == '-' || character == '.';
  });
}

std::vector<std::string> sortedNames(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

// The names in `folder`; nothing for a missing folder, an error for one that cannot be read.
Result<std::vector<std::string>> namesIn(const std::string& folder) {
  // A link goes on to the listing even if its target doesn't exist, so it isn't taken for a
  // missing folder and a failure to list it is reported.
  if (!FileSystem::exists(folder) && !FileSystem::isSymbolicLink(folder)) {
    return std::vector<std::string>{};
  }
  Result<std::vector<std::string>> names = FileSystem::contentsOfDirectory(folder);
  if (!names) {
    return names;
  }
  // Sorting makes the result independent of the order the file system lists names in; the order of
  // applications, and so the fallback choice in current, rests on it.
  return sortedNames(std::move(*names));
}

// Appends to the result it refers to, which must outlive it. It can clear isComplete but doesn't
// set it back to true, so one reader can serve several installations in turn and an early failure
// is kept.
class ApplicationReader {
 public:
  explicit ApplicationReader(FlatpakInstallations& result) : result_(result) {}

  void readInstallation(const FlatpakInstallation& installation) {
    const std::string apps = Path::appendingComponent(installation.path, "app");
    const Result<std::vector<std::string>> ids = namesIn(apps);
    if (!ids) {
      result_.isComplete = false;
      return;
    }
    for (const std::string& id : *ids) {
      // Other names in app/ are passed over without clearing isComplete, since they can't be an id
      // that a caller asks for.
      if (FlatpakInstallations::isValidApplicationId(id)) {
        readApplication(installation, id, Path::appendingComponent(apps, id));
      }
    }
  }

 private:
  void readApplication(const FlatpakInstallation& installation, const std::string& id,
                       const std::string& folder) {
    if (!FileSystem::isDirectory(folder) || FileSystem::isSymbolicLink(folder)) {
      return;
    }
    const Result<std::vector<std::string>> arches = namesIn(folder);
    if (!arches) {
      result_.isComplete = false;
      return;
    }
    // "current" is a link to "<arch>/<branch>", relative to the application's folder.
    std::string current =
        FileSystem::destinationOfSymbolicLink(Path::appendingComponent(folder, "current"))
            .value_or("");
    // Trailing slashes would defeat the text comparison below: "x86_64/stable/" becomes
    // "x86_64/stable". An unreadable or missing link leaves "", which equals no "<arch>/<branch>",
    // so no branch is marked current.
    while (current.ends_with('/')) {
      current.pop_back();
    }
    for (const std::string& arch : *arches) {
      const std::string archFolder = Path::appendingComponent(folder, arch);
      // "current" would pass as a plain component, so it is excluded by name. Links are skipped
      // too, which keeps a deployment from being listed a second time under another arch name.
      if (arch == "current" || !isPlainComponent(arch) || FileSystem::isSymbolicLink(archFolder) ||
          !FileSystem::isDirectory(archFolder)) {
        continue;
      }
      const Result<std::vector<std::string>> branches = namesIn(archFolder);
      if (!branches) {
        // Only this arch is lost; the remaining ones are still read, and the cleared flag tells
        // callers that the list may have gaps.
        result_.isComplete = false;
        continue;
      }
      for (const std::string& branch : *branches) {
        const std::string active =
            Path::appendingComponent(Path::appendingComponent(archFolder, branch), "active");
        // The name is tested before the disk is asked about `active`, so a branch name that is no
        // plain component is not looked up.
        if (!isPlainComponent(branch) || !FileSystem::isDirectory(active)) {
          continue;  // a branch being installed or removed has no active deployment
        }
        result_.applications.push_back({id, arch, branch, FileSystem::resolvingSymlinks(active),
                                        current == arch + "/" + branch, installation});
      }
    }
  }

  FlatpakInstallations& result_;
};

// Installations found where their settings say, and whether every one could be located.
struct Located {
  std::vector<FlatpakInstallation> installations;
  bool isComplete = true;
};

Located defaultInstallations(const PlatformContext& context,
                             const FlatpakInstallations::Overrides& overrides) {
  Located located;
  // An override replaces the default even when it can't be used: a relative path yields no
  // installation and an incomplete result, not a fall back to the data folder.
  if (!overrides.userDirectory.empty()) {
    // Taken as given, as the data folder it stands for is: no system folder.
    if (overrides.userDirectory.starts_with('/')) {
      located.installations.push_back(
          {FlatpakScope::user, Path::standardize(overrides.userDirectory)});
    } else {
      located.isComplete = false;
    }
  } else if (!context.dataHome.empty()) {
    located.installations.push_back(
        {FlatpakScope::user, Path::appendingComponent(context.dataHome, "flatpak")});
  }
  // Added after the user's installation, an order that the scan and the list of applications keep.
  // Unlike the user's folder, both forms go through systemPath.
  if (overrides.systemDirectory.empty()) {
    located.installations.push_back({FlatpakScope::system, context.systemPath("/var/lib/flatpak")});
  } else if (overrides.systemDirectory.starts_with('/')) {
    located.installations.push_back(
        {FlatpakScope::system, context.systemPath(Path::standardize(overrides.systemDirectory))});
  } else {
    located.isComplete = false;
  }
  return located;
}

// The system installations of installations.d/*.conf, files in name order.
Located configuredInstallations(const PlatformContext& context,
                                const FlatpakInstallations::Overrides& overrides) {
  Located located;
  const std::string& configuration = overrides.configurationDirectory;
  if (!configuration.empty() && !configuration.starts_with('/')) {
    located.isComplete = false;
    return located;
  }
  const std::string folder = Path::appendingComponent(
      context.systemPath(configuration.empty() ? "/etc/flatpak" : Path::standardize(configuration)),
      "installations.d");
  // A missing folder gives an empty list and leaves the result complete, as having no further
  // installations is normal; only a folder that can't be listed counts as a gap.
  const Result<std::vector<std::string>> names = namesIn(folder);
  if (!names) {
    located.isComplete = false;
    return located;
  }
  for (const std::string& name : *names) {
    if (!name.ends_with(".conf")) {
      continue;
    }
    const Result<std::string> text = FileSystem::readRegularFile(
        Path::appendingComponent(folder, name), largestConfigurationFile);
    // A file that can't be read and one that configuredIn refuses end up alike as nullopt: nothing
    // is taken from it, the result becomes incomplete and the next file is still read.
    const std::optional<std::vector<FlatpakInstallations::Configured>> configured =
        text ? FlatpakInstallations::configuredIn(*text) : std::nullopt;
    if (!configured) {
      located.isComplete = false;
      continue;
    }
    for (const FlatpakInstallations::Configured& installation : *configured) {
      located.installations.push_back({FlatpakScope::system,
                                       context.systemPath(Path::standardize(installation.path)),
                                       installation.id});
    }
  }
  return located;
}

}  // namespace

std::string FlatpakInstallation::commandOption() const {
  // The id takes precedence over the scope, because added installations have system scope as well:
  // id "extra" gives "--installation=extra", not "--system".
  if (!id.empty()) {
    return "--installation=" + id;
  }
  return scope == FlatpakScope::user ? "--user" : "--system";
}

std::string FlatpakInstallation::exportedApplications() const {
  return Path::appendingComponent(path, "exports/share/applications");
}

std::string FlatpakApplication::ref() const {
  return "app/" + id + "/" + arch + "/" + branch;
}

FlatpakInstallations::Overrides FlatpakInstallations::Overrides::ofThisProcess() {
  const auto variable = [](const char* name) {
    // getenv returns null for an unset variable, from which no std::string may be built. Copying
    // the value also keeps it valid if the environment changes later.
    const char* value = std::getenv(name);
    return std::string(value == nullptr ? "" : value);
  };
  return {variable("FLATPAK_USER_DIR"), variable("FLATPAK_SYSTEM_DIR"),
          variable("FLATPAK_CONFIG_DIR")};
}

FlatpakInstallations FlatpakInstallations::read(const PlatformContext& context,
                                                const Overrides& overrides) {
  Located located = defaultInstallations(context, overrides);
  FlatpakInstallations result = read(std::move(located.installations));
  // The inner read knows only about folders it scanned, so the flag from locating them has to be
  // added here. Only the vector was moved out of `located`; its flag is still intact.
  result.isComplete = result.isComplete && located.isComplete;
  return result;
}

FlatpakInstallations FlatpakInstallations::read(const PlatformContext& context) {
  return read(context, Overrides::ofThisProcess());
}

FlatpakInstallations FlatpakInstallations::readAll(const PlatformContext& context,
                                                   const Overrides& overrides) {
  Located located = defaultInstallations(context, overrides);
  Located configured = configuredInstallations(context, overrides);
  for (FlatpakInstallation& installation : configured.installations) {
    // The first entry for a path wins, so a configured installation at the default system path
    // keeps the default's empty id. As accepted entries join the list being searched, two
    // configuration files naming the same path also give one entry.
    if (std::none_of(
            located.installations.begin(), located.installations.end(),
            [&](const FlatpakInstallation& known) { return known.path == installation.path; })) {
      located.installations.push_back(std::move(installation));
    }
  }
  FlatpakInstallations result = read(std::move(located.installations));
  result.isComplete = result.isComplete && located.isComplete && configured.isComplete;
  return result;
}

FlatpakInstallations FlatpakInstallations::readAll(const PlatformContext& context) {
  return readAll(context, Overrides::ofThisProcess());
}

FlatpakInstallations FlatpakInstallations::read(std::vector<FlatpakInstallation> installations) {
  FlatpakInstallations result;
  result.installations = std::move(installations);
  ApplicationReader reader(result);
  // The loop runs over the result that the reader is changing. This works because the reader
  // appends to `applications` and leaves `installations` alone; adding to the latter here would
  // invalidate the iteration.
  for (const FlatpakInstallation& installation : result.installations) {
    reader.readInstallation(installation);
  }
  return result;
}

std::vector<FlatpakApplication> FlatpakInstallations::branches(
    std::string_view id, const FlatpakInstallation& installation) const {
  std::vector<FlatpakApplication> found;
  for (const FlatpakApplication& application : applications) {
    if (application.id == id && application.installation == installation) {
      found.push_back(application);
    }
  }
  // A stable partition moves the current branch to the front and keeps the others in scan order:
  // beta, stable (current), test becomes stable, beta, test.
  std::stable_partition(found.begin(), found.end(), [](const FlatpakApplication& application) {
    return application.isCurrent;
  });
  return found;
}

std::optional<FlatpakApplication> FlatpakInstallations::current(
    std::string_view id, const FlatpakInstallation& installation) const {
  std::vector<FlatpakApplication> found = branches(id, installation);
  if (found.empty()) {
    return std::nullopt;
  }
  return std::move(found.front());
}

bool FlatpakInstallations::mayHold(std::string_view id) const {
  // A false answer covers just the installations in this result; one from read says nothing about
  // those that only readAll adds.
  return !isComplete ||
         std::any_of(applications.begin(), applications.end(),
                     [&](const FlatpakApplication& application) { return application.id == id; });
}

bool FlatpakInstallations::isValidApplicationId(std::string_view id) {
  if (id.empty() || id.size() > maximumIdLength) {
    return false;
  }
  std::size_t elements = 0;
  while (true) {
    // Without a further dot, substr takes the whole rest. "org.gnome.Maps" gives three elements
    // and passes, "org.gnome" gives two and fails, and "org.gnome.Maps." fails on the empty
    // element after its last dot.
    const std::size_t dot = id.find('.');
    const std::string_view element = id.substr(0, dot);
    if (element.empty() || isAsciiDigit(element.front()) ||
        !std::all_of(element.begin(), element.end(), [](char character) {
          return isAsciiLetter(character) || isAsciiDigit(character) || character == '_' ||
                 character == '-';
        })) {
      return false;
    }
    ++elements;
    if (dot == std::string_view::npos) {
      return elements >= 3;
    }
    id.remove_prefix(dot + 1);
  }
}

}  // namespace corvane
