// The gates' tables for one judged home, each prepared once: standardised, lower-cased or
// resolved as the gates compare them. A scan step shares them through the thread's resolution
// memo; every other question prepares its own.
#include <algorithm>
#include <array>
#include <initializer_list>

#include <CleanupKit/Apps/AppDataLocations.hpp>
#include <CleanupKit/Apps/SandboxedAppFolders.hpp>
#include <CleanupKit/Detail/PathGateRules.hpp>
#include <CleanupKit/Junk/BrowserCleanupCatalog.hpp>
#include <CleanupKit/PathRules/PathGate.hpp>
#include <CleanupKit/PathRules/PathResolutionMemo.hpp>
#include <CleanupKit/PathRules/ProtectedMediaRoots.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane::Detail {
namespace {

// Holds the lists that the path gates compare a judged path with, for one home and one context.
// GateTables::of fetches or builds the set through the resolution memo, and each accessor fills
// its own slot on first use and afterwards returns the stored list. Some lists are built from
// others: the allow lists need the sensitive blocks to decide which entries count, and the Trash
// holder is derived from the Trash items folder. The predicates at the end take a judged path with
// its lexical and resolved forms and test them against these lists.
template <typename T, typename Build>
const T& lazily(std::optional<T>& slot, Build build) {
  if (!slot) {
    // If the build throws, the slot stays empty and the next call tries again. A build may ask for
    // another table, as the allow lists ask for sensitive(), but two tables that needed each other
    // would recurse without end.
    slot.emplace(build());
  }
  return *slot;
}

// What makes two machines' tables differ: the home judged and every folder of the context the
// tables name.
std::string memoKey(const std::string& home, const PlatformContext& context) {
  // Every context folder that a table reads belongs in this key. With one left out, two contexts
  // that differ only in that folder would share one set of tables, and paths would be judged
  // against the wrong folders.
  return PathResolutionMemo::preparedKey(
      "gate", {home, context.homeDirectory, context.systemRoot, context.temporaryDirectory,
               context.dataHome, context.configHome, context.cacheHome, context.downloadsDirectory,
               context.desktopDirectory, context.documentsDirectory, context.picturesDirectory,
               context.musicDirectory, context.videosDirectory});
}

// Each of the home's folders `suffixes`, standardised, followed by where Linux keeps the same
// when that is another folder.
std::vector<std::string> withCounterparts(const std::string& home, const UserFolders& folders,
                                          std::initializer_list<std::string_view> suffixes) {
  std::vector<std::string> roots;
  for (const std::string_view suffix : suffixes) {
    roots.push_back(PathGate::standardizeOnly(homeEntry(home, suffix)));
    // The result can be longer than the suffix list: three suffixes of which one has a counterpart
    // give four roots. Callers can therefore search the list but not index it by suffix.
    if (std::optional<std::string> counterpart = folders.counterpartOf(suffix)) {
      roots.push_back(std::move(*counterpart));
    }
  }
  return roots;
}

// The two forms of both the home and, when it differs, the judged home's roots.
template <typename RootsOf, typename Resolve>
std::vector<std::string> resolvedRootsOfBothHomes(const GateTables& tables, RootsOf rootsOf,
                                                  Resolve resolve) {
  std::vector<std::string> resolved;
  const auto add = [&](const PlatformContext& context) {
    for (const std::string& root : rootsOf(context)) {
      resolved.push_back(resolve(root));
    }
  };
  add(tables.context());
  // Both homes are compared in standardised form, so another spelling of the same home does not
  // add its roots a second time.
  if (PathGate::standardizeOnly(tables.home()) !=
      PathGate::standardizeOnly(tables.context().homeDirectory)) {
    add(contextForHome(tables.home(), tables.context()));
  }
  return resolved;
}

// The roots must already be resolved, since a root still spelled through a link would not match a
// resolved path. A path equal to a root counts as under it, and an empty list holds nothing.
bool isUnderAnyResolvedRoot(std::string_view resolved, const std::vector<std::string>& roots) {
  return std::any_of(roots.begin(), roots.end(),
                     [&](const std::string& root) { return Path::isEqualOrUnder(resolved, root); });
}

// Either form of the judged path, resolved, lies under one of the resolved `roots`: the lexical
// form resolves to the resolved one.
bool isEitherFormUnderAnyRoot(const GatePath& judged, const std::vector<std::string>& roots) {
  return isUnderAnyResolvedRoot(judged.resolvedAgain(), roots) ||
         isUnderAnyResolvedRoot(judged.resolved, roots);
}

}  // namespace

// Standardises and lower-cases the prefixes once, so a later question only has to lower-case its
// path. The prefix "/home/u/Documents" is kept as "/home/u/documents" and then also holds
// "/home/u/DOCUMENTS/a.txt".
ComponentPrefixes::ComponentPrefixes(const std::vector<std::string>& prefixes) {
  lowered_.reserve(prefixes.size());
  for (const std::string& prefix : prefixes) {
    lowered_.push_back(Text::lowercased(PathGate::standardizeOnly(prefix)));
  }
}

// Only the letter case is adjusted here. The path must come in standardised, because the stored
// prefixes are.
bool ComponentPrefixes::holds(std::string_view path) const {
  return holdsLowered(Text::lowercased(path));
}

// The caller must pass text that is already lower-cased; a capital letter left in it would match
// no stored prefix.
bool ComponentPrefixes::holdsLowered(std::string_view loweredPath) const {
  return std::any_of(lowered_.begin(), lowered_.end(), [&](const std::string& prefix) {
    return Path::isEqualOrUnder(loweredPath, prefix);
  });
}

// A block applies if either form falls under a prefix, so a link cannot hide where a path leads.
// The second search is skipped when both forms are the same text.
bool ComponentPrefixes::holdsEitherForm(const GatePath& path) const {
  return holdsLowered(path.loweredLexical) ||
         (path.loweredResolved != path.loweredLexical && holdsLowered(path.loweredResolved));
}

// The folders are worked out from the stored home and context, so both members have to be declared
// before folders_ in the class: members are initialised in declaration order, and the parameters
// have been moved from by then.
GateTables::GateTables(std::string home, PlatformContext context)
    : home_(std::move(home)), context_(std::move(context)), folders_(context_.userFolders(home_)) {}

std::shared_ptr<const GateTables> GateTables::of(const std::string& home,
                                                 const PlatformContext& context) {
  return PathResolutionMemo::prepared<GateTables>(memoKey(home, context),
                                                  [&] { return GateTables(home, context); });
}

// The prefix list behind this table includes some folders only if they exist when it is built. The
// stored table keeps that answer for its whole life; a folder created later appears only in a
// newly built set.
const ComponentPrefixes& GateTables::secret() const {
  return lazily(secret_, [&] {
    return ComponentPrefixes(PathGate::secretHardBlockPrefixes(home_, context_));
  });
}

const ComponentPrefixes& GateTables::sensitive() const {
  return lazily(sensitive_, [&] {
    return ComponentPrefixes(PathGate::sensitiveHardBlockPrefixes(home_, context_));
  });
}

const ComponentPrefixes& GateTables::scanBlocks() const {
  return lazily(scanBlocks_, [&] { return ComponentPrefixes(scanBlockPrefixes(home_, context_)); });
}

namespace {

// Each entry's two forms, and whether it may accept anything: an entry that itself lies in a
// sensitive place, in either form, accepts nothing. An empty entry would hold every path.
std::vector<AllowPrefix> prepared(const std::vector<std::string>& prefixes,
                                  const ComponentPrefixes& sensitive) {
  // Entries keep their order and number. One that may accept nothing stays in the list with usable
  // false instead of being dropped.
  std::vector<AllowPrefix> entries;
  entries.reserve(prefixes.size());
  for (std::string_view prefix : prefixes) {
    if (prefix.ends_with('/')) {
      prefix.remove_suffix(1);
    }
    AllowPrefix entry;
    entry.lexical = PathGate::standardizeOnly(prefix);
    if (!entry.lexical.empty()) {
      entry.resolved = PathGate::normalize(entry.lexical);
      // Both forms are checked because an allowed folder may be a link. If "/home/u/.cache" links
      // to "/home/u/Documents", its lexical form is harmless but its resolved form is sensitive,
      // so the entry accepts nothing. The NUL test comes before gatePath is given the resolved
      // text.
      entry.usable = !sensitive.holds(entry.lexical) && !hasNulByte(entry.resolved) &&
                     !sensitive.holdsEitherForm(gatePath(entry.resolved));
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace

const std::vector<AllowPrefix>& GateTables::scanToolData() const {
  return lazily(scanToolData_, [&] {
    return prepared(concatenated({dockerAllowPrefixes(home_), aiAllowPrefixes(home_),
                                  BrowserCleanupCatalog::allowedPathPrefixes(folders_)}),
                    sensitive());
  });
}

// Takes the same lists as scanToolData plus the command-line tools' data folders, so those folders
// are matched by this table and not by the scan's.
const std::vector<AllowPrefix>& GateTables::trashToolData() const {
  return lazily(trashToolData_, [&] {
    return prepared(concatenated({dockerAllowPrefixes(home_), aiAllowPrefixes(home_),
                                  PathGate::cliDataAllowPrefixes(home_, context_),
                                  BrowserCleanupCatalog::allowedPathPrefixes(folders_)}),
                    sensitive());
  });
}

const std::vector<AllowPrefix>& GateTables::junk() const {
  return lazily(junk_, [&] { return prepared(junkAllowPrefixes(home_, context_), sensitive()); });
}

// Starts from the same rows as junk() and adds more, so whatever widens the junk list widens this
// one too.
const std::vector<AllowPrefix>& GateTables::trash() const {
  return lazily(trash_, [&] { return prepared(trashAllowPrefixes(home_, context_), sensitive()); });
}

const std::vector<std::string>& GateTables::exactRoots() const {
  return lazily(exactRoots_, [&] {
    std::vector<std::string> roots;
    const auto add = [&roots](const std::string& root) {
      // Each folder goes in twice, standardised and resolved, both lower-cased, so a lookup needs
      // a lower-cased path. The 23 folders added below give 46 strings. Repeats are expected, for
      // example when the user's downloads folder is simply the home's Downloads.
      for (const std::string& form : {PathGate::standardizeOnly(root), PathGate::normalize(root)}) {
        roots.push_back(Text::lowercased(form));
      }
    };
    for (const std::string_view absolute : {"/", "/System", "/Users"}) {
      add(context_.systemPath(absolute));
    }
    add(home_);
    for (const std::string_view suffix :
         {"/Library", "/Documents", "/Desktop", "/Downloads", "/Pictures", "/Movies", "/Music"}) {
      add(homeEntry(home_, suffix));
    }
    for (const std::string_view absolute : {"/Library", "/Applications"}) {
      add(context_.systemPath(absolute));
    }
    // Linux's settings folder, its videos folder, the user folders wherever user-dirs.dirs puts
    // them, and the folder of all homes.
    add(homeEntry(home_, "/.config"));
    add(homeEntry(home_, "/Videos"));
    for (const std::string* folder :
         {&folders_.config, &folders_.downloads, &folders_.desktop, &folders_.documents,
          &folders_.pictures, &folders_.music, &folders_.videos}) {
      add(*folder);
    }
    add(context_.systemPath("/home"));
    return roots;
  });
}

// Index 0 is the standardised form and index 1 the resolved one. trashHolder() relies on that
// order.
const std::array<std::string, 2>& GateTables::trashItems() const {
  return lazily(trashItems_, [&] {
    const std::string items = PathGate::standardizeOnly(context_.userTrashFolder(home_));
    return std::array<std::string, 2>{items, PathGate::normalize(items)};
  });
}

const std::array<std::string, 2>& GateTables::trashHolder() const {
  return lazily(trashHolder_, [&] {
    // The holder is the parent of the unresolved items folder and is resolved on its own. If the
    // items folder were a link, the parent of its target would be some unrelated folder.
    const std::string holder = Path::deletingLastComponent(trashItems()[0]);
    return std::array<std::string, 2>{holder, PathGate::normalize(holder)};
  });
}

// Only resolved roots are stored, so the predicates below compare them with resolved forms of the
// judged path.
const std::vector<std::string>& GateTables::mediaRoots() const {
  return lazily(mediaRoots_, [&] {
    return resolvedRootsOfBothHomes(
        *this, [](const PlatformContext& context) { return ProtectedMediaRoots::list(context); },
        [](const std::string& root) { return PathGate::normalize(root); });
  });
}

const std::vector<std::string>& GateTables::appDataRoots() const {
  return lazily(appDataRoots_, [&] {
    return resolvedRootsOfBothHomes(
        *this,
        [](const PlatformContext& context) { return AppDataLocations::allowedRoots(context); },
        [](const std::string& root) { return AppDataLocations::normalize(root); });
  });
}

// These roots are standardised but not resolved. That suits isInstallerPackageInRoots, which
// refuses a path whose lexical and resolved forms differ before it looks at any root.
const std::vector<std::string>& GateTables::installerRoots() const {
  return lazily(installerRoots_, [&] {
    return withCounterparts(home_, folders_, {"/Downloads", "/Desktop", "/Documents"});
  });
}

const std::string& GateTables::sharedFolder() const {
  return lazily(sharedFolder_, [&] { return context_.systemPath("/Users/Shared"); });
}

// The first index picks the folder, ".local/bin" and then "bin"; the second picks the form,
// lexical and then resolved.
const std::array<std::array<std::string, 2>, 2>& GateTables::programFolders() const {
  return lazily(programFolders_, [&] {
    const auto forms = [&](std::string_view suffix) {
      std::string lexical = PathGate::standardizeOnly(homeEntry(home_, suffix));
      std::string resolved = PathGate::normalize(lexical);
      return std::array<std::string, 2>{std::move(lexical), std::move(resolved)};
    };
    return std::array<std::array<std::string, 2>, 2>{forms("/.local/bin"), forms("/bin")};
  });
}

// The cache and data folders go through the counterpart lookup as well, so an XDG folder moved
// elsewhere is listed next to its usual place.
const std::vector<std::string>& GateTables::contentFolders() const {
  return lazily(contentFolders_, [&] {
    return withCounterparts(home_, folders_,
                            {"/Downloads", "/Desktop", "/Documents", "/Pictures", "/Movies",
                             "/Music", "/.cache", "/.local/share"});
  });
}

const std::vector<std::string>& GateTables::largeFileRefusals() const {
  return lazily(largeFileRefusals_, [&] {
    std::vector<std::string> roots;
    for (const std::string_view suffix : {"/Library/Containers", "/Library/Group Containers"}) {
      roots.push_back(PathGate::standardizeOnly(homeEntry(home_, suffix)));
    }
    // Installed Flatpak applications, container storage (the counterpart of Docker's disk
    // image) and pnpm's home, whose store the node step offers.
    for (const std::string_view name : {"flatpak", "containers", "docker", "pnpm"}) {
      // These names are joined to the data folder in use rather than to a fixed ".local/share", so
      // they follow a data folder that has been moved.
      roots.push_back(PathGate::standardizeOnly(Path::appendingComponent(folders_.data, name)));
    }
    return roots;
  });
}

const GateTables::SandboxedAppRoots& GateTables::sandboxedAppRoots() const {
  return lazily(sandboxedAppRoots_, [&] {
    std::string lexicalHome = PathGate::standardizeOnly(home_);
    std::string resolvedHome = PathGate::normalize(lexicalHome);
    // A braced list is evaluated from left to right, so both roots are computed before lexicalHome
    // is moved from. isSandboxedAppCache reads the roots by index, Flatpak first and Snap second;
    // a reordering has to keep both facts true.
    return SandboxedAppRoots{
        {SandboxedAppFolders::flatpakRoot(lexicalHome), SandboxedAppFolders::snapRoot(lexicalHome)},
        std::move(lexicalHome),
        std::move(resolvedHome)};
  });
}

// True for the Trash itself, for whatever contains it and for its bookkeeping; false for the items
// in it. With items in "/h/Trash/files" the holder is "/h/Trash": "/h", "/h/Trash/files" and
// "/h/Trash/info/a" are structure, while "/h/Trash/files/a" is not.
bool isTrashStructure(const GatePath& path, const GateTables& tables) {
  const std::array<std::string, 2>& itemForms = tables.trashItems();
  const std::array<std::string, 2>& holderForms = tables.trashHolder();
  const auto isItem = [&itemForms](const std::string& form) {
    return std::any_of(itemForms.begin(), itemForms.end(), [&form](const std::string& root) {
      return Path::isStrictlyUnder(form, root);
    });
  };
  // The Trash's own bookkeeping (info, directorysizes, expunged, ...) sits beside T: only what
  // lies strictly below T is an item.
  const auto isInsideHolder = [&holderForms, &isItem](const std::string& form) {
    // An item is excluded whichever form of the items folder it lies under, because isItem tries
    // both and not just the one that goes with this holder root.
    return std::any_of(holderForms.begin(), holderForms.end(), [&](const std::string& root) {
      return Path::isStrictlyUnder(form, root) && !isItem(form);
    });
  };
  const auto holdsTrash = [](const std::string& form, const auto& roots) {
    return std::any_of(roots.begin(), roots.end(), [&form](const std::string& root) {
      // The arguments are the other way round from the tests above: this asks whether the Trash
      // lies at or below the judged path, since moving a parent folder would take the Trash along.
      return Path::isEqualOrUnder(root, form);
    });
  };
  const auto isStructure = [&](const std::string& form) {
    return form == "/" || holdsTrash(form, itemForms) || holdsTrash(form, holderForms) ||
           isInsideHolder(form);
  };
  // One form being structure is enough, so a link that leads to the Trash counts like the Trash
  // itself.
  return isStructure(path.lexical) || (path.resolved != path.lexical && isStructure(path.resolved));
}

// Looks only at the path resolved once more, whereas isEitherFormProtectedMedia also accepts a
// match of the stored resolved form.
bool isResolvedFormProtectedMedia(const GatePath& judged, const GateTables& tables) {
  return isUnderAnyResolvedRoot(judged.resolvedAgain(), tables.mediaRoots());
}

bool isEitherFormProtectedMedia(const GatePath& judged, const GateTables& tables) {
  return isEitherFormUnderAnyRoot(judged, tables.mediaRoots());
}

// The app data roots were resolved by AppDataLocations' own normalize, not by the gate's, so a
// change to either one can affect whether the two sides still match.
bool isEitherFormAppData(const GatePath& judged, const GateTables& tables) {
  return isEitherFormUnderAnyRoot(judged, tables.appDataRoots());
}

}  // namespace corvane::Detail
