/*
 * Turns the control group text of processes into the set of Flatpak and Snap applications they
 * belong to. Control goes from running, which lists the processes and reads each one's cgroup
 * file, to appsIn, which splits each line into path units, and on to appOfUnit, which recognises
 * one unit by its prefix and checks the name it cuts out. Units that fit neither pattern are
 * passed over silently, so ordinary services and sessions add nothing.
 */
#include <CleanupKit/Guards/SandboxedAppActivity.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/FlatpakInstallations.hpp>
#include <PlatformKit/KernelText.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/ProcFs.hpp>
#include <PlatformKit/SnapInstallations.hpp>

namespace corvane::SandboxedAppActivity {
namespace {

constexpr std::string_view flatpakScope = "app-flatpak-";
constexpr std::string_view scopeSuffix = ".scope";
constexpr std::string_view snapUnit = "snap.";
constexpr std::size_t largestControlGroups = 64 * 1024;

// systemd writes "-" inside a unit name's parts as "\x2d".
std::string unescaped(std::string_view text) {
  std::string result;
  while (!text.empty()) {
    // The escape is four characters long; any other backslash sequence is copied as it stands.
    if (text.starts_with("\\x2d")) {
      result += '-';
      text.remove_prefix(4);
    } else {
      result += text.front();
      text.remove_prefix(1);
    }
  }
  return result;
}

// The application one unit of a control group path names.
std::optional<SandboxedApp> appOfUnit(std::string_view unit) {
  if (unit.starts_with(flatpakScope) && unit.ends_with(scopeSuffix)) {
    // The prefix ends in "-" and the suffix starts with ".", so the two cannot overlap and the
    // length cannot wrap below zero.
    std::string_view name =
        unit.substr(flatpakScope.size(), unit.size() - flatpakScope.size() - scopeSuffix.size());
    // The last dash parts id and number, so "app-flatpak-org.example.App-42.scope" gives
    // "org.example.App". It must be found before unescaping, which would add dashes of the id's
    // own.
    const std::size_t dash = name.rfind('-');
    if (dash == std::string_view::npos) {
      return std::nullopt;
    }
    std::string id = unescaped(name.substr(0, dash));
    if (FlatpakInstallations::isValidApplicationId(id)) {
      return SandboxedApp{SandboxedApp::Kind::flatpak, std::move(id)};
    }
    return std::nullopt;
  }
  if (unit.starts_with(snapUnit)) {
    const std::string_view rest = unit.substr(snapUnit.size());
    // A snap's name ends at the first dot: "snap.demo.tool.scope" gives "demo".
    const std::size_t dot = rest.find('.');
    if (dot == std::string_view::npos) {
      return std::nullopt;
    }
    std::string name = unescaped(rest.substr(0, dot));
    if (SnapInstallations::isValidInstanceName(name)) {
      return SandboxedApp{SandboxedApp::Kind::snap, std::move(name)};
    }
  }
  return std::nullopt;
}

}  // namespace

std::vector<SandboxedApp> appsIn(std::string_view controlGroups) {
  std::vector<SandboxedApp> apps;
  KernelText::forEachLine(controlGroups, [&apps](std::string_view line) {
    // "<hierarchy>:<controllers>:<path>"
    const std::size_t first = line.find(':');
    // With no first colon, second becomes npos as well, so one check covers both. In "0::/a/b" the
    // colons are at 1 and 2 and the path is "/a/b".
    const std::size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
    if (second == std::string_view::npos) {
      return;
    }
    std::string_view path = line.substr(second + 1);
    // Walks from the outermost unit inwards and stops at the first that names an application. The
    // empty piece before the leading slash matches no pattern.
    while (!path.empty()) {
      const std::size_t slash = path.find('/');
      if (std::optional<SandboxedApp> app = appOfUnit(path.substr(0, slash))) {
        apps.push_back(std::move(*app));
        return;
      }
      path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
  });
  return apps;
}

std::optional<std::set<SandboxedApp>> running(std::string_view procRoot) {
  const Result<std::vector<std::int32_t>> pids = ProcFs::processIdentifiers(procRoot);
  if (!pids) {
    return std::nullopt;
  }
  std::set<SandboxedApp> apps;
  for (const std::int32_t pid : *pids) {
    const Result<std::string> text = FileSystem::readFile(
        Path::appendingComponent(procRoot, std::to_string(pid) + "/cgroup"), largestControlGroups);
    // A process may end between the listing and this read; it is then left out and the others
    // still count. An empty set therefore differs from nothing, which means that no listing was
    // had.
    if (text) {
      for (SandboxedApp& app : appsIn(*text)) {
        apps.insert(std::move(app));
      }
    }
  }
  return apps;
}

}  // namespace corvane::SandboxedAppActivity
