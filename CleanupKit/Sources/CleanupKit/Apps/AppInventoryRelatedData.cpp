/*
 * Finds the folders outside a bundle that probably belong to its application, so that their size
 * can be added. Exact guesses built from the identifier and names are offered first, followed by
 * folders found by listing a few places and matching their entries against tokens. Both kinds pass
 * through one collector, which checks existence, drops repeats and finally removes nested paths.
 * The caller's budget runs through the whole search and also records whether something was cut
 * short or could not be read.
 */
#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <unordered_set>

#include <sys/stat.h>

#include <CleanupKit/Apps/AppInventoryRelatedData.hpp>
#include <CleanupKit/Apps/AppInventorySizing.hpp>
#include <CleanupKit/Apps/AppOwnership.hpp>
#include <CleanupKit/Detail/DirectoryStream.hpp>
#include <CleanupKit/Detail/KeyedSort.hpp>
#include <CleanupKit/Detail/OwnershipText.hpp>
#include <CleanupKit/Detail/PathComponent.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane::AppInventory {
namespace {

// Lengths are counted in characters, not bytes. A four-letter Latin word is too short and would
// match unrelated folders, while two ideographs already make a distinctive name.
constexpr std::size_t minimumTokenCharacters = 5;
constexpr std::size_t minimumCJKTokenCharacters = 2;

// Folders beside a bundle that games and large applications keep their data in.
constexpr std::array<std::string_view, 11> siblingSuffixes = {
    " Game",      "Game",     " Data", "Data",       " Client",  "Client",
    " Game Data", "GameData", "_Data", " Resources", "Resources"};

struct ScannedFolder {
  std::string_view relative;  // under the home folder; empty: the shared folder
  // Caps the names read, not the names matched: hidden entries are filtered out after the listing
  // and still use up places.
  std::size_t limit;
  bool skipsHidden;
};

constexpr std::array<ScannedFolder, 3> scannedFolders = {{
    {"Library/Application Support", 800, true},
    {"Games", 200, false},
    {{}, 200, false},
}};

bool isCJKIdeograph(char32_t scalar) {
  // Covers the main block of unified ideographs and Extension A. Kana and Hangul lie outside both
  // ranges, so words made of them alone need the longer minimum.
  return (scalar >= 0x4E00 && scalar <= 0x9FFF) || (scalar >= 0x3400 && scalar <= 0x4DBF);
}

bool containsCJKIdeograph(std::string_view text) {
  // Text that cannot be turned into scalars counts as holding no ideograph.
  const std::optional<std::u32string> scalars = Text::scalars(text);
  return scalars && std::any_of(scalars->begin(), scalars->end(), isCJKIdeograph);
}

// The runs of letters, marks and digits of `text`.
std::vector<std::string> wordsOf(std::string_view text) {
  std::vector<std::string> words;
  const std::optional<std::u32string> scalars = Text::scalars(text);
  if (!scalars) {
    return words;
  }
  std::u32string word;
  for (const char32_t scalar : *scalars) {
    if (Text::isAlphanumeric(scalar)) {
      word.push_back(scalar);
    } else if (!word.empty()) {
      words.push_back(Text::fromScalars(word));
      word.clear();
    }
  }
  // The last run has no separator after it and would be lost without this step: "Foo Bar-2" gives
  // "Foo", "Bar" and "2".
  if (!word.empty()) {
    words.push_back(Text::fromScalars(word));
  }
  return words;
}

// Collects the related paths of one application: every offered candidate is checked once.
class Collector {
 public:
  Collector(std::string_view appPath, SizeBudget& budget,
            const SizeBudget::CancellationCheck& isCancelled)
      : appPath_(Path::standardize(appPath)), budget_(budget), isCancelled_(isCancelled) {}

  // Keeps `path` when it exists and is no link, lies apart from the bundle and was not offered
  // before; each candidate costs a node.
  void offer(std::string_view path) {
    std::string candidate = Path::standardize(path);
    // The order matters for the budget: paths that overlap the bundle and repeats are turned away
    // before consume is reached, so they cost nothing.
    if (candidate == appPath_ || Path::isStrictlyUnder(candidate, appPath_) ||
        Path::isStrictlyUnder(appPath_, candidate) || !seen_.insert(candidate).second ||
        !budget_.consume(isCancelled_)) {
      return;
    }
    // The parent is opened first and the entry is then examined relative to that descriptor,
    // without following a link in the last component.
    Expected<UniqueFd, SizeReadFailure> parent =
        openSizeDirectory(Path::deletingLastComponent(candidate), budget_, isCancelled_);
    if (!parent) {
      budget_.noteOptionalRootFailure(parent.error());
      return;
    }
    struct stat status {};
    if (::fstatat(parent->get(), Path::lastComponent(candidate).c_str(), &status,
                  AT_SYMLINK_NOFOLLOW) != 0) {
      // A guessed name that does not exist is the ordinary case and leaves the budget alone;
      // another error means data may have been missed, so the result is marked incomplete.
      if (errno != ENOENT) {
        budget_.markIncomplete();
      }
      return;
    }
    if (!S_ISLNK(status.st_mode)) {
      paths_.push_back(std::move(candidate));
    }
  }

  // Offers folder/name only when `name` (from the bundle) is a plain name.
  void offerChild(std::string_view folder, std::string_view name) {
    // A name that is not plain gives no child path and is dropped silently, which keeps
    // bundle-supplied text from pointing outside the folder.
    if (const std::optional<std::string> child = Detail::confinedChildPath(folder, name)) {
      offer(*child);
    }
  }

  // Shortest first, then without paths inside a kept one.
  [[nodiscard]] std::vector<std::string> result() && {
    // A folder's path is shorter than the path of anything inside it, so after sorting an outer
    // folder is always kept before its contents are tested. "/x/Foo" comes before "/x/Foo/Data",
    // and the second is dropped. The sort takes the paths out of the collector, which is why this
    // method needs an expiring object.
    const std::vector<std::string> sorted =
        Detail::stableSortedByKey(std::move(paths_), [](const std::string& path) {
          // The composed text settles ties between equal lengths, so the order does not depend on
          // how the folders were listed.
          return std::make_pair(Text::characterCount(path), Text::canonicallyComposed(path));
        });
    std::vector<std::string> kept;
    for (const std::string& path : sorted) {
      const bool nested = std::any_of(kept.begin(), kept.end(), [&](const std::string& outer) {
        return Path::isEqualOrUnder(path, outer);
      });
      if (!nested) {
        kept.push_back(path);
      }
    }
    return kept;
  }

 private:
  std::string appPath_;
  // The budget and the cancellation check are borrowed, so both must outlive the collector.
  SizeBudget& budget_;
  const SizeBudget::CancellationCheck& isCancelled_;
  // Also remembers candidates that turned out to be missing or links, so the same path is not
  // looked up twice.
  std::unordered_set<std::string> seen_;
  std::vector<std::string> paths_;
};

}  // namespace

std::vector<std::string> relatedDataPaths(std::string_view name, std::string_view bundleID,
                                          std::string_view appPath,
                                          const SizeEnvironment& environment, SizeBudget& budget,
                                          const SizeBudget::CancellationCheck& isCancelled) {
  if (appPath.find("Chrome Apps") != std::string_view::npos ||
      bundleID.find("com.google.Chrome.app.") != std::string_view::npos) {
    return {};
  }
  const std::string baseName = AppOwnership::bundleStem(appPath);
  const std::string appFolder = Path::deletingLastComponent(appPath);
  const std::string& home = environment.home;
  const std::string support = Path::appendingComponent(home, "Library/Application Support");
  const std::string caches = Path::appendingComponent(home, "Library/Caches");

  Collector collector(appPath, budget, isCancelled);
  // The exact guesses come before the folder scans, so they are checked while the most budget is
  // left. The name and base name are often the same; the collector drops the repeat at no cost.
  collector.offerChild(support, bundleID);
  collector.offerChild(support, name);
  collector.offerChild(support, baseName);
  collector.offerChild(caches, bundleID);
  collector.offerChild(caches, name);
  collector.offerChild(Path::appendingComponent(home, "Library/Containers"), bundleID);
  collector.offerChild(Path::appendingComponent(home, "Library/Group Containers"), bundleID);
  // These are already whole paths, so they go straight to offer without the plain-name test.
  for (const std::string& channelPath :
       AppOwnership::channelRelatedPaths(bundleID, appPath, home)) {
    collector.offer(channelPath);
  }
  for (const std::string_view suffix : siblingSuffixes) {
    // For "Foo.app" this offers neighbours such as "Foo Game", "FooData" and "Foo_Data" in the
    // bundle's own folder.
    collector.offerChild(appFolder, baseName + std::string(suffix));
    // The name comes from the bundle: only a plain name gives a folder beside it.
    if (name != baseName && Detail::isPlainComponent(name)) {
      collector.offerChild(appFolder, std::string(name) + std::string(suffix));
    }
  }

  const std::vector<std::string> tokens = matchTokens(name, baseName, bundleID);
  for (const ScannedFolder& scanned : scannedFolders) {
    const std::string folder = scanned.relative.empty()
                                   ? environment.sharedRoot
                                   : Path::appendingComponent(home, scanned.relative);
    for (const std::string& entry : directoryNames(folder, scanned.limit, budget, isCancelled)) {
      if (scanned.skipsHidden && entry.starts_with('.')) {
        continue;
      }
      // A match is still only a candidate: offer rejects it when it is the bundle itself, a link
      // or a path already seen.
      if (fuzzyFolderAllowed(entry, tokens, name, baseName)) {
        collector.offer(Path::appendingComponent(folder, entry));
      }
    }
  }
  return std::move(collector).result();
}

std::vector<std::string> matchTokens(std::string_view name, std::string_view baseName,
                                     std::string_view bundleID) {
  std::vector<std::string> tokens;
  auto offer = [&](std::string_view text) {
    std::string token = Text::trimmingWhitespaceAndNewlines(Text::lowercased(text));
    if (token.empty() || AppOwnership::genericTokens().contains(token)) {
      return;
    }
    // One ideograph anywhere in the token is enough for the lower minimum, so a mixed name of two
    // or more characters also passes.
    const std::size_t minimum =
        containsCJKIdeograph(token) ? minimumCJKTokenCharacters : minimumTokenCharacters;
    // A linear search is enough for the handful of tokens and keeps them in the order they were
    // offered.
    if (Text::characterCount(token) < minimum ||
        std::find(tokens.begin(), tokens.end(), token) != tokens.end()) {
      return;
    }
    tokens.push_back(std::move(token));
  };
  offer(name);
  offer(baseName);
  // Single words are held to the same minimum: "Foo Studio Pro" can add "studio", but "foo" and
  // "pro" are too short.
  for (const std::string& word : wordsOf(name)) {
    offer(word);
  }
  const std::vector<std::string_view> parts = Detail::splitDroppingEmpty(bundleID, '.');
  if (!parts.empty()) {
    // For "com.acme.Painter" this offers "painter" and the step below offers "acme", which is
    // dropped at four characters. An identifier with a single part has no second one to offer.
    offer(parts.back());
  }
  if (parts.size() >= 2) {
    offer(parts[parts.size() - 2]);
  }
  return tokens;
}

std::vector<std::string> directoryNames(std::string_view folder, std::size_t limit,
                                        SizeBudget& budget,
                                        const SizeBudget::CancellationCheck& isCancelled) {
  if (budget.stopped() || !budget.canContinue(isCancelled)) {
    return {};
  }
  Expected<UniqueFd, SizeReadFailure> opened = openSizeDirectory(folder, budget, isCancelled);
  if (!opened) {
    budget.noteOptionalRootFailure(opened.error());
    return {};
  }
  // The stream takes over the descriptor, so the opened value must not be used after this.
  std::optional<Detail::DirectoryStream> stream =
      Detail::DirectoryStream::adopt(std::move(*opened));
  if (!stream) {
    budget.markIncomplete();
    return {};
  }
  std::vector<std::string> names;
  while (!budget.stopped() && budget.canContinue(isCancelled)) {
    const dirent* entry = stream->next();
    if (entry == nullptr) {
      // The end of the folder and a failed read both give a null entry, and errno alone tells them
      // apart, so it has to be tested before another call can change it.
      if (errno != 0) {
        budget.markIncomplete();
      }
      break;
    }
    const std::string_view entryName = entry->d_name;
    // Skipped before the budget is charged, so these two entries cost no node and take no place
    // under the limit.
    if (entryName == "." || entryName == "..") {
      continue;
    }
    if (budget.stopped() || !budget.consume(isCancelled)) {
      break;
    }
    // Reached only when there is one name too many: with a limit of 200, a folder of exactly 200
    // names ends normally, while a 201st is charged, discarded and marks the budget incomplete.
    if (names.size() == limit) {
      budget.markIncomplete();
      break;
    }
    names.emplace_back(entryName);
  }
  return names;
}

bool fuzzyFolderAllowed(std::string_view entry, const std::vector<std::string>& tokens,
                        std::string_view name, std::string_view baseName) {
  const std::string lowered = Text::lowercased(entry);
  // Tested first, so a shared vendor folder is refused even when the application carries the same
  // name.
  if (AppOwnership::vendorMegaFolderNames().contains(lowered)) {
    return false;
  }
  // Whole names are compared without the minimum length for tokens, so an application called "Zed"
  // still finds a folder "zed".
  if (lowered == Text::lowercased(name) || lowered == Text::lowercased(baseName)) {
    return true;
  }
  return std::any_of(tokens.begin(), tokens.end(), [&](const std::string& token) {
    if (lowered == token) {
      return true;
    }
    // The length test also guards the index below: past it, the folder name has at least one byte
    // after the token.
    if (lowered.size() <= token.size() || !lowered.starts_with(token)) {
      return false;
    }
    const char next = lowered[token.size()];
    // A separator must follow, so that a longer word does not match: the token "painter" accepts
    // "painter 2" and "painter-data", but not "painters".
    return next == ' ' || next == '-' || next == '_';
  });
}

}  // namespace corvane::AppInventory
