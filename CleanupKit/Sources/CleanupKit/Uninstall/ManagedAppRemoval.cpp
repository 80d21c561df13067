/*
 * Plans and carries out the removal of applications owned by a package manager. Planning maps the
 * application's source to a route, then fills in a package set or a command, or sets a refusal
 * code. Running takes the confirmed plan, builds a fresh one from the current state and goes on
 * when both agree on what will be removed. The methods are const and share just the settings and
 * the platform context, so a plan carries everything that passes between the two steps.
 */
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>
#include <unistd.h>

#include <sys/stat.h>

#include <CleanupKit/Uninstall/ManagedAppRemoval.hpp>
#include <PlatformKit/DesktopEntryIndex.hpp>
#include <PlatformKit/DpkgDatabase.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/FlatpakInstallations.hpp>
#include <PlatformKit/PackageKitClient.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/ProcessRunner.hpp>
#include <PlatformKit/SnapInstallations.hpp>

namespace corvane {
namespace {

// A removal may wait this long for the administrator's password and the tool's work.
constexpr double commandTimeoutSeconds = 30 * 60;
constexpr std::ptrdiff_t outputBytes = 64 * 1024;
constexpr std::size_t detailCharacters = 2000;

// Trailing newlines and spaces go first so they do not use up the limit. The end of the text is
// kept: 2500 remaining bytes lose their first 500.
std::string lastLines(const ProcessRunResult::Bytes& bytes) {
  std::string text(bytes.begin(), bytes.end());
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
    text.pop_back();
  }
  return text.size() > detailCharacters ? text.substr(text.size() - detailCharacters) : text;
}

// A slash is not in the accepted set, so a part cannot bring in further path levels. The cast
// matters because std::isalnum is undefined for negative char values.
bool isPlainRefPart(std::string_view part) {
  return !part.empty() && part != "." && part != ".." &&
         std::all_of(part.begin(), part.end(), [](char character) {
           return std::isalnum(static_cast<unsigned char>(character)) != 0 || character == '_' ||
                  character == '-' || character == '.';
         });
}

// "app/<valid id>/<arch>/<branch>".
bool isValidFlatpakRef(std::string_view ref, std::string_view id) {
  // For the id "org.example.App", the ref "app/org.example.App/x86_64/stable" leaves
  // "x86_64/stable", split at its first slash. A further slash would fall into the branch part and
  // be rejected there. The prefix also ties the ref to the listed id.
  const std::string prefix = "app/" + std::string(id) + "/";
  if (!FlatpakInstallations::isValidApplicationId(id) || !ref.starts_with(prefix)) {
    return false;
  }
  const std::string_view rest = ref.substr(prefix.size());
  const std::size_t slash = rest.find('/');
  return slash != std::string_view::npos && isPlainRefPart(rest.substr(0, slash)) &&
         isPlainRefPart(rest.substr(slash + 1));
}

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) {
    text += (text.empty() ? "" : ", ") + name;
  }
  return text;
}

// Works on sorted copies, so {a, b} equals {b, a}, while an added, missing or repeated name makes
// the sets differ.
bool samePackages(std::vector<std::string> a, std::vector<std::string> b) {
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  return a == b;
}

ManagedAppRemoval::Failure failureOf(const PackageKitClient::Failure& failure) {
  using Kind = PackageKitClient::FailureKind;
  // A general failure leaves the switch and gets the code below it, with PackageKit's error code
  // standing in when there are no details to show.
  switch (failure.kind) {
    case Kind::unavailable:
      return {"package_manager_missing", failure.details};
    case Kind::notAuthorized:
      return {"package_not_authorized", failure.details};
    case Kind::cancelled:
      return {"cancelled", failure.details};
    case Kind::notInstalled:
      return {"package_missing", failure.details};
    case Kind::failed:
      break;
  }
  return {"package_failed", failure.details.empty() ? failure.code : failure.details};
}

}  // namespace

ManagedAppRemoval::ManagedAppRemoval(Settings settings, PlatformContext context)
    : settings_(std::move(settings)), context_(std::move(context)) {}

std::shared_ptr<const ManagedAppRemoval> ManagedAppRemoval::live(const PlatformContext& context) {
  // An unset PATH is passed on as no value, which keeps it distinct from a PATH that is set but
  // empty.
  const char* path = std::getenv("PATH");
  return std::make_shared<const ManagedAppRemoval>(
      Settings{DesktopEntryIndex::searchFolders(
                   path != nullptr ? std::optional<std::string_view>(path) : std::nullopt),
               {},
               "/proc"},
      context);
}

// Listing the kinds that go to the Trash, with no default label, lets the compiler warn when a new
// source kind has not been given a route.
RemovalRoute ManagedAppRemoval::routeFor(const InstalledApp& app) {
  switch (app.source.kind) {
    case AppSourceKind::debianPackage:
      return RemovalRoute::packageManager;
    case AppSourceKind::flatpak:
      return RemovalRoute::flatpak;
    case AppSourceKind::snap:
      return RemovalRoute::snap;
    case AppSourceKind::systemFolder:
      return RemovalRoute::privilegedTrash;
    case AppSourceKind::unmanaged:
      return RemovalRoute::none;
    case AppSourceKind::bundle:
    case AppSourceKind::appImage:
    case AppSourceKind::homeInstall:
      break;
  }
  return RemovalRoute::trash;
}

// Reads the installations again instead of relying on the listing. Kinds other than Flatpak and
// snap answer false, so packages must be handled before this is called.
bool ManagedAppRemoval::isInstalledAsListed(const InstalledApp& app) const {
  if (app.source.kind == AppSourceKind::flatpak) {
    const FlatpakInstallations flatpaks = FlatpakInstallations::read(context_);
    for (const FlatpakInstallation& installation : flatpaks.installations) {
      // The same ref can be deployed for the user and for the system, so a match in the other
      // scope does not count.
      if (installation.scope != app.source.flatpakScope) {
        continue;
      }
      for (const FlatpakApplication& branch :
           flatpaks.branches(app.source.flatpakId, installation)) {
        if (branch.ref() == app.source.reference) {
          return true;
        }
      }
    }
    return false;
  }
  if (app.source.kind == AppSourceKind::snap) {
    return SnapInstallations::read(context_).find(app.source.reference) != nullptr;
  }
  return false;
}

// The first folder with an executable of that name wins. An empty result means none was found,
// which the planner turns into "command_missing".
std::string ManagedAppRemoval::findProgram(std::string_view name) const {
  for (const std::string& folder : settings_.searchPath) {
    std::string candidate = Path::appendingComponent(folder, name);
    if (FileSystem::isExecutableFile(candidate)) {
      return candidate;
    }
  }
  return {};
}

std::set<std::string> ManagedAppRemoval::sessionPackages() const {
  std::set<std::string> programs;
  const Result<std::vector<std::string>> entries =
      FileSystem::contentsOfDirectory(settings_.procRoot);
  for (const std::string& entry : entries ? *entries : std::vector<std::string>{}) {
    // Process folders have purely numeric names: "1234" passes, "self" and "meminfo" do not.
    if (entry.empty() || !std::all_of(entry.begin(), entry.end(), ::isdigit)) {
      continue;
    }
    const std::string folder = Path::appendingComponent(settings_.procRoot, entry);
    struct stat info {};
    // A process that ended after the listing fails the stat call and is skipped, as are processes
    // of other users.
    if (::stat(folder.c_str(), &info) != 0 || info.st_uid != ::getuid()) {
      continue;
    }
    std::optional<std::string> program =
        FileSystem::destinationOfSymbolicLink(Path::appendingComponent(folder, "exe"));
    if (!program || program->empty()) {
      continue;
    }
    // The kernel marks a replaced program; packages list it by its own path.
    if (program->ends_with(" (deleted)")) {
      // Ten is the length of " (deleted)", including its leading space.
      program->resize(program->size() - 10);
    }
    // Package file lists use paths without the system root: with the root "/mnt/sys",
    // "/mnt/sys/usr/bin/x" becomes "/usr/bin/x".
    if (!context_.systemRoot.empty() && Path::isStrictlyUnder(*program, context_.systemRoot)) {
      program = program->substr(context_.systemRoot.size());
    }
    programs.insert(*program);
    // Merged /usr: a package may list /bin/x for /usr/bin/x.
    if (program->starts_with("/usr/")) {
      // Dropping four characters removes "/usr" but keeps the next slash. Both spellings stay in
      // the set, because the owner may list either one.
      programs.insert(program->substr(4));
    }
  }
  return DpkgDatabase::ownersOfFiles(context_.systemPath("/var/lib/dpkg"), programs);
}

// Goes from local checks to PackageKit's: name, dpkg record, protection, resolution, then the
// simulated removal. The early steps return at the first refusal, so the package set and its size
// are filled in just when the simulation succeeded.
RemovalPlan ManagedAppRemoval::packagePlan(const InstalledApp& app,
                                           const CancellationToken& cancellation) const {
  RemovalPlan plan;
  plan.route = RemovalRoute::packageManager;
  plan.package = app.source.reference;
  // The name is checked before it is used for a lookup, a PackageKit request or the suggested
  // command.
  if (!DpkgDatabase::isValidPackageName(plan.package)) {
    plan.refusal = "invalid_reference";
    return plan;
  }
  // This pointer has to be held to the end of the method, since the package records used below are
  // raw pointers obtained from the database.
  const std::shared_ptr<const DpkgDatabase> dpkg =
      DpkgDatabase::current(context_.systemPath("/var/lib/dpkg"));
  const DebianPackage* record = dpkg ? dpkg->package(plan.package) : nullptr;
  if (record == nullptr) {
    plan.refusal = "package_missing";
    return plan;
  }
  if (record->isProtected()) {
    plan.refusal = "package_protected";
    return plan;
  }
  const PackageKitClient client(settings_.packageKitBus);
  const PackageKitClient::Outcome<PackageKitClient::Package> resolved =
      client.resolveInstalled(plan.package, cancellation);
  if (!resolved) {
    const Failure failure = failureOf(resolved.error());
    // Nothing has been removed at this stage, so a general failure is reported as a failed check.
    // The same failure during the actual removal keeps the code "package_failed".
    plan.refusal = failure.code == "package_failed" ? "package_check_failed" : failure.code;
    plan.refusalDetail = failure.details;
    if (plan.refusal == "package_manager_missing") {
      plan.command = {"sudo", "apt", "remove", plan.package};
    }
    return plan;
  }
  const PackageKitClient::Outcome<std::vector<PackageKitClient::Package>> simulated =
      client.simulateRemoval(*resolved, cancellation);
  if (!simulated) {
    const Failure failure = failureOf(simulated.error());
    plan.refusal = failure.code == "package_failed" ? "package_check_failed" : failure.code;
    plan.refusalDetail = failure.details;
    return plan;
  }
  plan.packages.push_back(plan.package);
  for (const PackageKitClient::Package& package : *simulated) {
    // Skipping names already present keeps the application's own package first and stops its size
    // from being counted twice when the simulation reports it as well.
    if (std::find(plan.packages.begin(), plan.packages.end(), package.name) ==
        plan.packages.end()) {
      plan.packages.push_back(package.name);
    }
  }
  const std::set<std::string> session = sessionPackages();
  for (const std::string& name : plan.packages) {
    const DebianPackage* taken = dpkg->package(name);
    if (taken != nullptr) {
      // The recorded size is in KiB: 2048 becomes 2,097,152 bytes. A package without a dpkg record
      // adds nothing.
      plan.packageBytes += taken->installedSizeKiB * 1024;
      // Protection overrides a session refusal found earlier, while the session check below fills
      // in just an empty refusal. If the first package is in use by the session and the second is
      // protected, the plan ends as "package_protected" naming the second.
      if (taken->isProtected()) {
        plan.refusal = "package_protected";
        plan.refusalDetail = name;
      }
    }
    if (plan.refusal.empty() && session.contains(name)) {
      plan.refusal = "package_session";
      plan.refusalDetail = name;
    }
  }
  return plan;
}

RemovalPlan ManagedAppRemoval::plan(const InstalledApp& app,
                                    const CancellationToken& cancellation) const {
  RemovalPlan plan;
  plan.route = routeFor(app);
  switch (plan.route) {
    case RemovalRoute::packageManager:
      return packagePlan(app, cancellation);
    case RemovalRoute::flatpak: {
      if (!isValidFlatpakRef(app.source.reference, app.source.flatpakId)) {
        plan.refusal = "invalid_reference";
        return plan;
      }
      const std::string flatpak = findProgram("flatpak");
      if (flatpak.empty()) {
        plan.refusal = "command_missing";
        return plan;
      }
      // Just the scope is needed here, to obtain the option that selects the user or system
      // installation.
      const FlatpakInstallation installation{app.source.flatpakScope, {}};
      plan.command = {flatpak, "uninstall", std::string(installation.commandOption()),
                      "--noninteractive", app.source.reference};
      return plan;
    }
    case RemovalRoute::snap: {
      if (!SnapInstallations::isValidInstanceName(app.source.reference)) {
        plan.refusal = "invalid_reference";
        return plan;
      }
      const std::string snap = findProgram("snap");
      if (snap.empty()) {
        plan.refusal = "command_missing";
        return plan;
      }
      plan.command = {snap, "remove", app.source.reference};
      return plan;
    }
    case RemovalRoute::none:
      plan.refusal = "unmanaged";
      return plan;
    case RemovalRoute::trash:
    // A Trash route returns with neither a refusal nor a command; moving the files is left to the
    // caller.
    case RemovalRoute::privilegedTrash:
      break;
  }
  return plan;
}

Expected<void, ManagedAppRemoval::Failure> ManagedAppRemoval::run(
    const InstalledApp& app, const RemovalPlan& plan, const CancellationToken& cancellation) const {
  if (plan.isRefused()) {
    return Unexpected(Failure{plan.refusal, plan.refusalDetail});
  }
  if (plan.route == RemovalRoute::packageManager) {
    // Checked again: the package may have gone, or become protected, since the plan, and the
    // removal must take no other packages than the ones the user confirmed.
    const RemovalPlan fresh = packagePlan(app, cancellation);
    // A refusal that arose after confirmation is returned with its own code, before the package
    // sets are compared.
    if (fresh.isRefused()) {
      return Unexpected(Failure{fresh.refusal, fresh.refusalDetail});
    }
    if (!samePackages(fresh.packages, plan.packages)) {
      return Unexpected(Failure{"package_set_changed", joined(fresh.packages)});
    }
    const PackageKitClient client(settings_.packageKitBus);
    // A plan stores package names, while the removal call takes a resolved PackageKit package, so
    // the name is resolved once more.
    const auto resolved = client.resolveInstalled(fresh.package, cancellation);
    if (!resolved) {
      return Unexpected(failureOf(resolved.error()));
    }
    const auto removed = client.remove(*resolved, cancellation);
    if (!removed) {
      return Unexpected(failureOf(removed.error()));
    }
    return {};
  }
  // The Trash routes and `none` end here, since this method has no command or transaction for
  // them.
  if (plan.route != RemovalRoute::flatpak && plan.route != RemovalRoute::snap) {
    return Unexpected(Failure{"unmanaged", {}});
  }
  if (plan.command.empty()) {
    return Unexpected(Failure{"command_missing", {}});
  }
  // Just before the command runs: the application is still installed as listed, and the command
  // is still the one the user confirmed.
  if (!isInstalledAsListed(app)) {
    return Unexpected(Failure{"app_not_installed", app.source.reference});
  }
  // The parameter `plan` hides the method of that name, hence the explicit `this->`.
  const RemovalPlan fresh = this->plan(app, cancellation);
  if (fresh.isRefused()) {
    return Unexpected(Failure{fresh.refusal, fresh.refusalDetail});
  }
  // The command includes the program's full path, so finding flatpak in a different search folder
  // than before also stops the run.
  if (fresh.route != plan.route || fresh.command != plan.command) {
    return Unexpected(Failure{"app_not_installed", app.source.reference});
  }
  const ProcessRunner::Outcome outcome = ProcessRunner::runSync(
      plan.command, std::nullopt, std::nullopt, commandTimeoutSeconds,
      ProcessOutputLimits(outputBytes, outputBytes), cancellationPoll(cancellation));
  if (!outcome) {
    return Unexpected(Failure{"command_missing", {}});
  }
  // Cancellation is tested before the exit code, because a stopped command may also end with a
  // nonzero code and would then be reported as "command_failed".
  if (outcome->wasCancelled) {
    return Unexpected(Failure{"cancelled", {}});
  }
  if (outcome->exitCode != 0) {
    return Unexpected(Failure{"command_failed", lastLines(outcome->stderr)});
  }
  return {};
}

}  // namespace corvane
