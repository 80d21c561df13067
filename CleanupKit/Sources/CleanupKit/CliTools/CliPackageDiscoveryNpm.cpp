/*
 * Finds global npm packages by walking their folders; npm itself is asked only for its root
 * folder. Each root is expanded into package folders, and each folder's manifest supplies the
 * command names for its record. A package present under two roots gives two records with the same
 * id, one for each path.
 */
#include <algorithm>

#include <nlohmann/json.hpp>

#include <CleanupKit/CliTools/CliPackageDiscovery.hpp>
#include <CleanupKit/CliTools/CliToolNaming.hpp>
#include <CleanupKit/CliTools/Detail/CliListing.hpp>
#include <CleanupKit/Detail/OwnershipText.hpp>
#include <CleanupKit/Detail/PlainTextOrder.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane::CliToolInventory {
namespace {

// Far above any real manifest; keeps a hostile file from being read whole.
constexpr std::size_t packageManifestLimit = 16 * 1024 * 1024;

// Duplicates are found by standardized text, and the first position is kept. With the home
// "/home/a", npm printing "/home/a/.npm-global/lib/node_modules" adds nothing, because the fixed
// entry is already listed if the folder exists.
void addRoot(std::vector<std::string>& roots, std::string_view path) {
  std::string standardized = Path::standardize(path);
  if (FileSystem::exists(standardized) &&
      std::find(roots.begin(), roots.end(), standardized) == roots.end()) {
    roots.push_back(std::move(standardized));
  }
}

struct PackageFolder {
  std::string packageId;
  std::string path;
};

// Expands one level, or two for scopes: a root holding ".bin", "@scope" with "cli" inside, and
// "typescript" yields "@scope/cli" and "typescript". The scope folder itself is never a package.
std::vector<PackageFolder> packageFolders(const std::string& root) {
  std::vector<PackageFolder> folders;
  for (const std::string& entry : Detail::sortedFolderEntries(root)) {
    // Names with a leading dot, such as ".bin" or ".package-lock.json", are npm's own entries and
    // not packages.
    if (entry.starts_with('.')) {
      continue;
    }
    const std::string entryPath = Path::appendingComponent(root, entry);
    if (!entry.starts_with('@')) {
      folders.push_back({entry, entryPath});
      continue;
    }
    for (const std::string& child : Detail::sortedFolderEntries(entryPath)) {
      if (!child.starts_with('.')) {
        folders.push_back({entry + "/" + child, Path::appendingComponent(entryPath, child)});
      }
    }
  }
  // Done once at the end, so stray files are dropped both directly in the root and inside a scope.
  std::erase_if(folders,
                [](const PackageFolder& folder) { return !FileSystem::isDirectory(folder.path); });
  return folders;
}

}  // namespace

std::vector<std::string> npmGlobalRoots(const CliToolEnvironment& environment,
                                        const CancellationCheck& isCancelled) {
  const PlatformContext& context = environment.context;
  std::vector<std::string> roots;
  addRoot(roots, context.systemPath("/opt/homebrew/lib/node_modules"));
  addRoot(roots, context.systemPath("/usr/local/lib/node_modules"));
  addRoot(roots, Path::appendingComponent(context.homeDirectory, ".local/lib/node_modules"));
  addRoot(roots, Path::appendingComponent(context.homeDirectory, ".npm-global/lib/node_modules"));
  // If the command fails or times out, the fixed roots found so far are still returned.
  if (const std::optional<std::string> output =
          runLoginShell("npm root -g 2>/dev/null", 8, environment, isCancelled)) {
    // A login profile may print lines of its own before npm answers: npm's is the last.
    std::string printed;
    for (const std::string_view line : Detail::splitDroppingEmpty(*output, '\n')) {
      if (std::string trimmed = Text::trimmingWhitespaceAndNewlines(line); !trimmed.empty()) {
        printed = std::move(trimmed);
      }
    }
    // A last line that is a message and not an absolute path is left out.
    if (printed.starts_with('/')) {
      addRoot(roots, printed);
    }
  }
  return roots;
}

std::vector<std::string> binsFromPackage(std::string_view path) {
  const Result<std::string> text = FileSystem::readRegularFile(
      Path::appendingComponent(path, "package.json"), packageManifestLimit);
  if (!text) {
    return {};
  }
  // The arguments mean no callback and no exceptions. Malformed text gives a discarded value,
  // which is not an object, so the next test covers broken files as well as manifests of another
  // type.
  const nlohmann::json manifest = nlohmann::json::parse(*text, nullptr, false);
  if (!manifest.is_object()) {
    return {};
  }
  const auto bin = manifest.find("bin");
  if (bin == manifest.end()) {
    return {};
  }
  if (bin->is_string()) {
    // With a single text, npm names the command after the package without its scope: the folder
    // "node_modules/@scope/cli" gives "cli".
    return {Path::lastComponent(path)};
  }
  if (!bin->is_object()) {
    return {};
  }
  std::vector<std::string> names;
  // Only the keys matter, being the command names; whether the target files exist is not checked.
  for (const auto& [name, target] : bin->items()) {
    names.push_back(name);
  }
  return Detail::sortedUniqueTexts(std::move(names));
}

std::vector<MutableTool> scanNpmGlobals(bool computeSize, const CliToolEnvironment& environment,
                                        const CancellationCheck& isCancelled) {
  std::vector<MutableTool> records;
  for (const std::string& root : npmGlobalRoots(environment, isCancelled)) {
    for (PackageFolder& folder : packageFolders(root)) {
      MutableTool record;
      record.id = "npm:" + folder.packageId;
      record.displayName = friendlyName(folder.packageId);
      record.channel = CliToolChannel::npm;
      record.programBytes = computeSize ? measuredSize(folder.path, isCancelled) : 0;
      record.bins = binsFromPackage(folder.path);
      record.isProtected = isProtected(folder.packageId, record.displayName);
      record.detail = folder.path;
      // The two moves come last because the size, commands, detail and protection test above still
      // read the path and the package id; moved earlier, those strings would hold unspecified
      // content.
      record.programPaths = {std::move(folder.path)};
      record.packageId = std::move(folder.packageId);
      records.push_back(std::move(record));
    }
  }
  return records;
}

}  // namespace corvane::CliToolInventory
