/*
 * Finds command-line programs under the home folder by following the entries of two command
 * folders to their real targets. An entry whose target sits in a command folder, or is the known
 * opencode binary, becomes a standalone tool backed by captured file evidence; other targets are
 * traced to the dot folder that holds them and become vendor tools. A final pass over the data
 * folder table adds vendors that have executables in a "bin" folder but were not reached through a
 * link. Both vendor passes share one set of keys, so the link pass must run first for its richer
 * records to win.
 */
#include <algorithm>
#include <set>

#include <sys/stat.h>

#include <CleanupKit/CliTools/CliDataDirs.hpp>
#include <CleanupKit/CliTools/CliManualDiscovery.hpp>
#include <CleanupKit/CliTools/CliManualEntryEvidence.hpp>
#include <CleanupKit/CliTools/CliToolNaming.hpp>
#include <CleanupKit/CliTools/Detail/CliListing.hpp>
#include <CleanupKit/Detail/PlainTextOrder.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane::CliToolInventory {
namespace {

// Targets that belong to other installers.
constexpr std::string_view excludedPathParts[] = {"/.local/share/uv/", "/.local/pipx/",
                                                  "/.cargo/bin/"};

// The state of one discovery run: the folders it looks at and the vendor tools already produced.
class ManualScan {
 public:
  // Members are initialized in the order they are declared, so `home_` must stay declared above
  // the folders built from it. The cancellation check is kept as a reference and must outlive the
  // scan.
  ManualScan(bool computeSize, std::string_view home, const CancellationCheck& isCancelled)
      : computeSize_(computeSize),
        home_(Path::standardize(home)),
        isCancelled_(isCancelled),
        commandFolders_{Path::appendingComponent(home_, ".local/bin"),
                        Path::appendingComponent(home_, "bin")},
        opencodeBinary_(Path::appendingComponent(home_, ".local/share/opencode/bin/opencode")) {}

  std::vector<MutableTool> run() {
    for (const std::string& folder : commandFolders_) {
      for (const std::string& name : Detail::sortedFolderEntries(folder)) {
        visitEntry(folder, name);
      }
    }
    visitKnownVendorFolders();
    // Moves the results out of the object, so each scan object serves for one run.
    return std::move(records_);
  }

 private:
  std::uint64_t size(const std::string& path) const {
    return computeSize_ ? measuredSize(path, isCancelled_) : 0;
  }

  bool isCommandFolder(std::string_view path) const {
    return std::ranges::find(commandFolders_, Path::standardize(path)) != commandFolders_.end();
  }

  void visitEntry(const std::string& folder, const std::string& name) {
    if (name.starts_with('.')) {
      return;
    }
    const std::string entryPath = Path::appendingComponent(folder, name);
    if (!FileSystem::exists(entryPath) || FileSystem::isDirectory(entryPath)) {
      return;
    }
    const std::string resolved = FileSystem::resolvingSymlinks(entryPath);
    if (!FileSystem::exists(resolved)) {
      return;
    }
    const std::string target = Path::standardize(resolved);
    // Judged on the resolved target, not on the entry: a link in "bin" to "/usr/bin/tool" is
    // dropped because its program lies outside the home folder.
    if (!Path::isStrictlyUnder(target, home_) ||
        std::ranges::any_of(excludedPathParts, [&](std::string_view part) {
          return target.find(part) != std::string::npos;
        })) {
      return;
    }
    // This binary lives outside both command folders. Without the special case it would go to
    // `visitVendorLink`, where its first folder ".local" would make it a vendor called "local".
    const std::optional<std::string> knownName =
        target == opencodeBinary_ ? std::optional<std::string>("opencode") : std::nullopt;
    if (knownName || isCommandFolder(Path::deletingLastComponent(target))) {
      visitStandalone(entryPath, name, target, knownName);
    } else {
      visitVendorLink(entryPath, name, target);
    }
  }

  void visitStandalone(const std::string& entryPath, const std::string& name,
                       const std::string& target, const std::optional<std::string>& knownName) {
    if (!FileSystem::isExecutableFile(target) || isProtected(name, name)) {
      return;
    }
    // Evidence is taken for the target and the entry separately, since the entry may be a link;
    // only the target has to be a regular file. If either capture fails, no tool is recorded.
    std::optional<CliManualEntryEvidence> targetEvidence = CliManualEntryEvidence::capture(target);
    if (!targetEvidence || targetEvidence->source.item.kind != S_IFREG) {
      return;
    }
    std::optional<CliManualEntryEvidence> entryEvidence =
        CliManualEntryEvidence::capture(entryPath);
    if (!entryEvidence) {
      return;
    }
    const std::string commandName = standaloneCommandName(name);
    // The entry and its target must agree on the command name, so a link "foo" to a file "bar" in
    // a command folder is not listed as a tool.
    const std::string expected =
        knownName ? *knownName : standaloneCommandName(Path::lastComponent(target));
    if (commandName != expected) {
      return;
    }
    const UninstallFileBoundary::Identity& file = targetEvidence->source.item;
    MutableTool record;
    record.id = "manual:" + name;
    record.displayName = friendlyName(commandName);
    record.channel = CliToolChannel::manual;
    record.packageId = commandName;
    // For a plain file the entry and the target are the same path, and it is listed once.
    record.programPaths = Detail::sortedUniqueTexts({entryPath, target});
    record.programBytes = size(target);
    record.bins = {name};
    record.detail = target;
    record.manualEntryEvidence.insert_or_assign(Path::standardize(target),
                                                std::move(*targetEvidence));
    record.manualEntryEvidence.insert_or_assign(Path::standardize(entryPath),
                                                std::move(*entryEvidence));
    // Ties the tool to one file on disk by device and inode as well as by command. Having this key
    // also puts the tool under the stricter rules for data folders and launch agents.
    record.standaloneKey = "standalone:" + commandName + ":" + std::to_string(file.device) + ":" +
                           std::to_string(file.inode);
    records_.push_back(std::move(record));
  }

  void visitVendorLink(const std::string& entryPath, const std::string& name,
                       const std::string& target) {
    // The extra 1 skips the slash after the home folder: "/home/u/.grok/bin/grok" becomes
    // ".grok/bin/grok", whose first part names the vendor folder.
    const std::string relative = target.substr(home_.size() + 1);
    if (!relative.starts_with('.')) {
      return;
    }
    const std::string folderName = relative.substr(0, relative.find('/'));
    if (folderName.size() < 2) {
      return;
    }
    const std::string vendorName = folderName.substr(1);
    if (isProtected(vendorName, vendorName)) {
      return;
    }
    const std::string vendorRoot = Path::appendingComponent(home_, folderName);
    const std::string binFolder = Path::appendingComponent(vendorRoot, "bin");
    const bool hasBin = FileSystem::exists(binFolder);
    const bool isSharedFolder =
        std::ranges::find(sharedHomeFolders, folderName) != std::end(sharedHomeFolders);
    // Chooses what counts as the program: the vendor's "bin" folder when there is one, else the
    // linked file alone in a shared folder, else the folder around the target.
    std::string programRoot;
    if (hasBin) {
      programRoot = binFolder;
    } else if (isSharedFolder) {
      // The folder holds many programs' files: only the linked file is this tool's.
      programRoot = target;
    } else {
      programRoot = Path::deletingLastComponent(target);
    }
    // A command folder holds many tools' entries, so it must not become one vendor's program root.
    // This test comes first so that a refused link does not reserve the vendor key. Once a key is
    // taken, further links of that vendor add nothing, and `bins` keeps the first link's name.
    if (isCommandFolder(programRoot) || !vendorKeys_.insert("vendor:" + vendorName).second) {
      return;
    }
    MutableTool record;
    record.id = "vendor:" + vendorName;
    record.displayName = friendlyName(vendorName);
    record.channel = CliToolChannel::manual;
    record.packageId = vendorName;
    record.programPaths = {programRoot};
    if (entryPath != target) {
      record.programPaths.push_back(entryPath);
    }
    record.programBytes = size(programRoot);
    // In a shared folder these subfolders could hold other programs' files, so their bytes are not
    // counted there.
    if (!isSharedFolder) {
      for (const std::string_view extra : {"downloads", "bundled"}) {
        const std::string extraFolder = Path::appendingComponent(vendorRoot, extra);
        if (FileSystem::exists(extraFolder)) {
          record.programBytes += size(extraFolder);
        }
      }
    }
    record.bins = {name};
    record.detail = target;
    records_.push_back(std::move(record));
  }

  void visitKnownVendorFolders() {
    for (const DataDirFingerprint& row : dataDirFingerprints()) {
      const std::string_view relative = row.relativePath;
      // Takes only rows that are a single dot folder directly under home: ".codex" passes,
      // ".local/share/opencode" does not.
      if (!relative.starts_with('.') || relative.find('/') != std::string_view::npos) {
        continue;
      }
      const std::string binFolder =
          Path::appendingComponent(Path::appendingComponent(home_, relative), "bin");
      const std::string vendorName(relative.substr(1));
      const std::string key = "vendor:" + vendorName;
      if (!FileSystem::exists(binFolder) || isProtected(vendorName, vendorName) ||
          vendorKeys_.contains(key)) {
        continue;
      }
      const Result<std::vector<std::string>> names = FileSystem::contentsOfDirectory(binFolder);
      // A "bin" folder that cannot be listed or has no executable file is no sign of an installed
      // program, and its key stays free.
      if (!names || std::ranges::none_of(*names, [&](const std::string& entry) {
            return FileSystem::isExecutableFile(Path::appendingComponent(binFolder, entry));
          })) {
        continue;
      }
      vendorKeys_.insert(key);
      MutableTool record;
      record.id = key;
      record.displayName = friendlyName(vendorName);
      record.channel = CliToolChannel::manual;
      record.packageId = vendorName;
      record.programPaths = {binFolder};
      record.programBytes = size(binFolder);
      // The command is assumed to bear the vendor's name; the file names found in the folder are
      // not used.
      record.bins = {vendorName};
      record.isProtected = isProtected(vendorName, record.displayName);
      record.detail = binFolder;
      records_.push_back(std::move(record));
    }
  }

  bool computeSize_;
  std::string home_;
  const CancellationCheck& isCancelled_;
  std::vector<std::string> commandFolders_;
  std::string opencodeBinary_;
  // Filled by the link pass and read by the vendor folder pass, which keeps each vendor to one
  // record.
  std::set<std::string> vendorKeys_;
  std::vector<MutableTool> records_;
};

}  // namespace

std::vector<MutableTool> scanVendorHomeCLIs(bool computeSize, std::string_view home,
                                            const CancellationCheck& isCancelled) {
  return ManualScan(computeSize, home, isCancelled).run();
}

}  // namespace corvane::CliToolInventory
