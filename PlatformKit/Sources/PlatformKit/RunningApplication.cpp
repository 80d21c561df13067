/*
 * Describes a running process as an application, starting from its pid. The process must belong to
 * the configured user and have a readable executable path. An executable inside an app bundle is
 * described from the bundle's information dictionary; for others the desktop entry index is asked,
 * and a process found in neither way gives nothing. The shared instance does this for the current
 * user on /proc.
 */
#include <unistd.h>

#include <PlatformKit/BundleInfo.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/PreferredLanguages.hpp>
#include <PlatformKit/ProcFs.hpp>
#include <PlatformKit/RunningApplication.hpp>

namespace corvane {
namespace {

constexpr std::string_view bundleSuffix = ".app";

// The bundle path must have passed bundleOfExecutable: the suffix length is subtracted from the
// folder name unchecked, and for a shorter name the subtraction would wrap round.
RunningApplication bundleApplication(std::int32_t pid, std::string executable, std::string bundle) {
  const std::optional<PropertyValue::Dictionary> info = BundleInfo::infoDictionary(bundle);
  const PropertyValue::Dictionary empty;
  // A bundle without a readable dictionary still counts as an application, with lookups made
  // against an empty one. values is a reference, so info and empty must both stay alive while it
  // is used.
  const PropertyValue::Dictionary& values = info ? *info : empty;
  std::string folderName = Path::lastComponent(bundle);
  folderName.resize(folderName.size() - bundleSuffix.size());
  RunningApplication application;
  application.processIdentifier = pid;
  application.bundleIdentifier = BundleInfo::text(values, "CFBundleIdentifier");
  // The display name wins over the bundle name, and that over the folder name: /opt/Foo.app with
  // neither key is called Foo.
  application.localizedName =
      BundleInfo::text(values, "CFBundleDisplayName")
          .value_or(BundleInfo::text(values, "CFBundleName").value_or(std::move(folderName)));
  // Background-only is tested first, so a bundle with both flags set is prohibited and not
  // accessory. With neither set, the policy keeps its default.
  if (BundleInfo::flag(values, "LSBackgroundOnly")) {
    application.activationPolicy = RunningApplication::ActivationPolicy::prohibited;
  } else if (BundleInfo::flag(values, "LSUIElement")) {
    application.activationPolicy = RunningApplication::ActivationPolicy::accessory;
  }
  application.bundlePath = std::move(bundle);
  application.executablePath = std::move(executable);
  return application;
}

}  // namespace

// Goes up three levels and checks the names on the way: /opt/Foo.app/Contents/MacOS/Foo gives
// /opt/Foo.app.
std::optional<std::string> bundleOfExecutable(const std::string& executable) {
  const std::string macOS = Path::deletingLastComponent(executable);
  const std::string contents = Path::deletingLastComponent(macOS);
  const std::string bundle = Path::deletingLastComponent(contents);
  if (Path::lastComponent(macOS) != "MacOS" || Path::lastComponent(contents) != "Contents") {
    return std::nullopt;
  }
  const std::string name = Path::lastComponent(bundle);
  // A folder named just ".app" is refused, so at least one character is left once the suffix is
  // removed.
  if (name.size() <= bundleSuffix.size() || !name.ends_with(bundleSuffix)) {
    return std::nullopt;
  }
  return bundle;
}

RunningApplications::RunningApplications(std::string procRoot,
                                         std::shared_ptr<const DesktopEntryIndex> entries,
                                         uid_t user, std::vector<std::string> languages)
    : procRoot_(std::move(procRoot)),
      entries_(std::move(entries)),
      user_(user),
      languages_(std::move(languages)) {}

std::optional<RunningApplication> RunningApplications::application(std::int32_t pid) const {
  const std::optional<ProcFs::UserIds> owner = ProcFs::userIds(procRoot_, pid);
  // Both ids must match, so a set-user-ID program that this user started but that runs as another
  // user is left out.
  if (!owner || owner->real != user_ || owner->effective != user_) {
    return std::nullopt;
  }
  std::optional<std::string> executable = ProcFs::executablePath(procRoot_, pid);
  if (!executable) {
    return std::nullopt;
  }
  // The bundle comes first, so an executable inside one is never looked up among the desktop
  // entries. The path is moved away only in this branch, which returns, and is still whole for the
  // lookup below.
  if (std::optional<std::string> bundle = bundleOfExecutable(*executable)) {
    return bundleApplication(pid, std::move(*executable), std::move(*bundle));
  }
  const std::optional<DesktopEntry> entry = entries_->entryForExecutable(*executable);
  if (!entry) {
    return std::nullopt;
  }
  RunningApplication application;
  application.processIdentifier = pid;
  application.bundleIdentifier = entry->id;
  application.bundlePath = entry->path;
  application.executablePath = std::move(executable);
  if (!entry->icon.empty()) {
    application.icon = entry->icon;
  }
  application.localizedName = entry->localizedName(languages_);
  // A desktop entry never leads to the prohibited policy: one that is not visible is accessory.
  application.activationPolicy = entry->isVisible()
                                     ? RunningApplication::ActivationPolicy::regular
                                     : RunningApplication::ActivationPolicy::accessory;
  return application;
}

const std::shared_ptr<const RunningApplications>& RunningApplications::shared() {
  // A local static is built once, on the first call, even when several threads arrive together.
  // The user id and languages are read at that moment, so later changes to them are not picked up.
  static const std::shared_ptr<const RunningApplications> applications =
      std::make_shared<const RunningApplications>("/proc", DesktopEntryIndex::shared(), ::getuid(),
                                                  PreferredLanguages::current());
  return applications;
}

}  // namespace corvane
