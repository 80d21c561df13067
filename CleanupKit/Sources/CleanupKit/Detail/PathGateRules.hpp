// The path gate's private tables and the steps its gates share: the home text, the two forms of
// a judged path, the allow-list match and the refusal of the Trash's own folders.
#pragma once

#include <array>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <PlatformKit/PlatformContext.hpp>
#include <PlatformKit/UserFolders.hpp>

namespace corvane::Detail {

// The home text the tables are built from: `home` as given, else the context's home folder.
[[nodiscard]] std::string gateHome(const std::optional<std::string>& home,
                                   const PlatformContext& context);

// `home` followed directly by `suffix`: plain concatenation, as the tables write their entries.
[[nodiscard]] std::string homeEntry(std::string_view home, std::string_view suffix);

// A path with a NUL byte: the text and what the system calls would see differ, so no gate accepts
// it and every hard-block test blocks it.
[[nodiscard]] inline bool hasNulByte(std::string_view path) {
  return path.find('\0') != std::string_view::npos;
}

// The two forms of one judged path, and each lower-cased for the tables that ignore letter case,
// so that the many table checks of one question lower-case them once.
struct GatePath {
  std::string lexical;   // S: standardised, links untouched
  std::string resolved;  // N: links resolved
  std::string loweredLexical;
  std::string loweredResolved;

  // `normalize` of the resolved form, which the media and credential checks compare: the walk of
  // a missing path may end on a link that resolving again follows. Found on first use; when no
  // link was met the resolved form is the lexical one and resolves to itself.
  [[nodiscard]] const std::string& resolvedAgain() const;

 private:
  mutable std::optional<std::string> resolvedAgain_;
};
[[nodiscard]] GatePath gatePath(std::string_view path);

// `PathGate::isBrowserCredentialPath` for a path already resolved: its last component names a
// browser credential store.
[[nodiscard]] bool isBrowserCredentialName(std::string_view resolved);

// The context of the user whose home is `home`: the context itself for its own home, else the
// same machine with that home and every XDG and user folder at its default below it, so that
// rules keyed to the context's home (media libraries, large app-data folders) also cover the home
// being judged.
[[nodiscard]] PlatformContext contextForHome(const std::string& home,
                                             const PlatformContext& context);

// The per-user temporary folder the tables may name: the context's, unless it is "/", not
// absolute, or (in either form) the home folder or one of its ancestors, for the judged home or
// the context's; then the system's "/tmp", so a hostile TMPDIR never widens the gate.
[[nodiscard]] std::string gateTemporaryDirectory(const std::string& home,
                                                 const PlatformContext& context);

// The lists one after the other.
[[nodiscard]] std::vector<std::string> concatenated(
    std::initializer_list<std::vector<std::string>> lists);

// Six container-runtime cache folders of the home.
[[nodiscard]] std::vector<std::string> dockerAllowPrefixes(const std::string& home);
// Four local model runtime folders of the home.
[[nodiscard]] std::vector<std::string> aiAllowPrefixes(const std::string& home);
// Nineteen junk locations: eight of the home (its ".Trash" meaning the user's Trash folder), ten
// of the system, and the per-user temporary folder; after the logs, the cache and the pnpm folder
// their Linux counterparts: Xorg's log folder, the XDG cache folder where it is not the home's
// ".cache", and pnpm's store in the XDG data folder.
[[nodiscard]] std::vector<std::string> junkAllowPrefixes(const std::string& home,
                                                         const PlatformContext& context);
// The junk locations followed by eleven application state and runtime cache folders.
[[nodiscard]] std::vector<std::string> trashAllowPrefixes(const std::string& home,
                                                          const PlatformContext& context);
// The sensitive table followed by the home's Containers, Group Containers, Application Scripts
// and the system's "/Applications", then the per-application containers and settings of Linux
// (".config" and the XDG config folder, Flatpak's ".var/app", "snap"): what the scan gate
// refuses outside its first allow lists.
[[nodiscard]] std::vector<std::string> scanBlockPrefixes(const std::string& home,
                                                         const PlatformContext& context);

// Prefixes compared in any letter case and at component boundaries, each standardised and
// lower-cased once: `holds` answers as `PathGate::isUnderComponentPrefixes` over the same list.
class ComponentPrefixes {
 public:
  explicit ComponentPrefixes(const std::vector<std::string>& prefixes);
  [[nodiscard]] bool holds(std::string_view path) const;
  // The same for a path already lower-cased.
  [[nodiscard]] bool holdsLowered(std::string_view loweredPath) const;
  // Either form of the judged path lies under one of the prefixes.
  [[nodiscard]] bool holdsEitherForm(const GatePath& path) const;

 private:
  std::vector<std::string> lowered_;
};

// One entry of an allow list, prepared for matching: its lexical and resolved forms, and whether
// it may accept anything at all (an entry that itself lies in a sensitive place accepts nothing).
struct AllowPrefix {
  std::string lexical;
  std::string resolved;
  bool usable = false;
};

// Everything the gates compare a path with for one judged home on one machine, each piece built
// on first use. While a `PathResolutionMemo` lives on the calling thread, the tables of a home are
// built once and shared by every question of that thread (a scan step); otherwise each question
// builds its own, so checks at execution time see the disk as it is then. Not for sharing
// between threads.
class GateTables {
 public:
  GateTables(std::string home, PlatformContext context);

  // The tables for `home` on `context`'s machine: the calling thread's memo's, else new ones.
  [[nodiscard]] static std::shared_ptr<const GateTables> of(const std::string& home,
                                                            const PlatformContext& context);

  [[nodiscard]] const std::string& home() const { return home_; }
  [[nodiscard]] const PlatformContext& context() const { return context_; }
  // The XDG and user folders of the judged home.
  [[nodiscard]] const UserFolders& folders() const { return folders_; }

  [[nodiscard]] const ComponentPrefixes& secret() const;
  [[nodiscard]] const ComponentPrefixes& sensitive() const;
  [[nodiscard]] const ComponentPrefixes& scanBlocks() const;
  // The scan gate's first allow list: container-runtime caches, model runtimes, browser data.
  [[nodiscard]] const std::vector<AllowPrefix>& scanToolData() const;
  // The Trash gate's first allow list: the same with the command-line tool data in between.
  [[nodiscard]] const std::vector<AllowPrefix>& trashToolData() const;
  [[nodiscard]] const std::vector<AllowPrefix>& junk() const;
  [[nodiscard]] const std::vector<AllowPrefix>& trash() const;
  // The Trash exact roots, lower-cased, each in both forms.
  [[nodiscard]] const std::vector<std::string>& exactRoots() const;
  // Both forms of the user's Trash folder T and of the folder holding it.
  [[nodiscard]] const std::array<std::string, 2>& trashItems() const;
  [[nodiscard]] const std::array<std::string, 2>& trashHolder() const;
  // Media libraries and large app-data folders, resolved, for the context's home and, when it
  // differs, the judged home.
  [[nodiscard]] const std::vector<std::string>& mediaRoots() const;
  [[nodiscard]] const std::vector<std::string>& appDataRoots() const;
  // The installer package folders of the home (standardised, in order), and the machine's shared
  // folder, whose packages the Trash gate also accepts.
  [[nodiscard]] const std::vector<std::string>& installerRoots() const;
  [[nodiscard]] const std::string& sharedFolder() const;
  // The folders whose direct entries are the user's own programs: the home's ".local/bin" and
  // "bin", each standardised and resolved.
  [[nodiscard]] const std::array<std::array<std::string, 2>, 2>& programFolders() const;
  // The large-file content folders (standardised, in order), and the folders whose large data
  // belongs to something else: containers, installed Flatpak apps, container storage, pnpm.
  [[nodiscard]] const std::vector<std::string>& contentFolders() const;
  [[nodiscard]] const std::vector<std::string>& largeFileRefusals() const;
  // Flatpak's and Snap's folders of the home ("~/.var/app", "~/snap"), standardised, and the
  // home standardised and resolved.
  struct SandboxedAppRoots {
    std::array<std::string, 2> roots;
    std::string lexicalHome;
    std::string resolvedHome;
  };
  [[nodiscard]] const SandboxedAppRoots& sandboxedAppRoots() const;

 private:
  std::string home_;
  PlatformContext context_;
  UserFolders folders_;
  mutable std::optional<ComponentPrefixes> secret_;
  mutable std::optional<ComponentPrefixes> sensitive_;
  mutable std::optional<ComponentPrefixes> scanBlocks_;
  mutable std::optional<std::vector<AllowPrefix>> scanToolData_;
  mutable std::optional<std::vector<AllowPrefix>> trashToolData_;
  mutable std::optional<std::vector<AllowPrefix>> junk_;
  mutable std::optional<std::vector<AllowPrefix>> trash_;
  mutable std::optional<std::vector<std::string>> exactRoots_;
  mutable std::optional<std::array<std::string, 2>> trashItems_;
  mutable std::optional<std::array<std::string, 2>> trashHolder_;
  mutable std::optional<std::vector<std::string>> mediaRoots_;
  mutable std::optional<std::vector<std::string>> appDataRoots_;
  mutable std::optional<std::vector<std::string>> installerRoots_;
  mutable std::optional<std::string> sharedFolder_;
  mutable std::optional<std::array<std::array<std::string, 2>, 2>> programFolders_;
  mutable std::optional<std::vector<std::string>> contentFolders_;
  mutable std::optional<std::vector<std::string>> largeFileRefusals_;
  mutable std::optional<SandboxedAppRoots> sandboxedAppRoots_;
};

// The allow-list match: the judged path (never one with a NUL byte) is not sensitive and lies in
// one of `prefixes`, either lexically with its resolved form staying inside the resolved prefix
// (or involving no link at all), or in the resolved form of a prefix that is itself reached
// through a link. A prefix that itself lies in a sensitive place accepts nothing. `sensitive` is
// the sensitive table's answer for the judged path, which a gate asks once for all its lists.
[[nodiscard]] bool underAllowedPrefix(const GatePath& judged,
                                      const std::vector<AllowPrefix>& prefixes, bool sensitive);

// The installer package and large-file rules of `PathGate` for a path (without NUL bytes) whose
// forms and tables the caller already has: the Trash gate asks them about the path it judges.
[[nodiscard]] bool isInstallerPackageInRoots(const GatePath& judged, const GateTables& tables,
                                             std::optional<std::string_view> sharedRoot);
[[nodiscard]] bool isAllowedLargeFile(const GatePath& judged, const GateTables& tables);

// True when either form of `path` is the user's Trash folder T, a folder holding it (its parent
// and every ancestor), or lies inside T's parent without being strictly below T (the info folder
// and the rest of the Trash's bookkeeping). None of them is ever an item.
[[nodiscard]] bool isTrashStructure(const GatePath& path, const GateTables& tables);

// The media-library test for the context's home and, when it differs, for the judged home, of
// the judged path's resolved form resolved (`resolvedAgain`).
[[nodiscard]] bool isResolvedFormProtectedMedia(const GatePath& judged, const GateTables& tables);
// The same for either form: the lexical form resolves to the resolved one.
[[nodiscard]] bool isEitherFormProtectedMedia(const GatePath& judged, const GateTables& tables);
// The large app-data test of either form, for both homes the same way.
[[nodiscard]] bool isEitherFormAppData(const GatePath& judged, const GateTables& tables);

// The judged path is a cache folder of a Flatpak or Snap application in the judged home, or lies
// in one (SandboxedAppFolders), reached without a link: its lexical form below the home as
// written is its resolved form below the resolved home. The rest of those applications' folders
// stays blocked.
[[nodiscard]] bool isSandboxedAppCache(const GatePath& judged, const GateTables& tables);

// The judged path, below the judged home as written, is its resolved form below the resolved home:
// no link on the way from the home to it.
[[nodiscard]] bool isReachedFromHomeWithoutLinks(const GatePath& judged, const GateTables& tables);

// The extension of the last component after its last ".", or nothing when the name has no dot
// or only a leading one.
[[nodiscard]] std::optional<std::string> pathExtension(std::string_view path);

// A Linux folder that is there (a link counts as itself): its row of a public table is listed
// only then, so homes without it keep the original tables. A scan step's memo asks once.
[[nodiscard]] bool isPresent(const std::string& path);

}  // namespace corvane::Detail
