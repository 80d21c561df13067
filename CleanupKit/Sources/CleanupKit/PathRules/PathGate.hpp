// The single authority on whether a path may be scanned, moved to the Trash or removed, and the
// two forms in which the engines compare paths: the lexical form, which only tidies the text, and
// the resolved form, which also follows symbolic links, even for paths that do not exist yet.
// Nothing is cached, except on a thread that a scan's `PathResolutionMemo` covers: every call
// asks the file system, so checks at execution time see its current state.
//
// Every gate judges a path in both forms: a location blocked in either form is refused, and a
// path that lies in an allowed folder lexically but leaves it through a link is not accepted by
// that folder. Gates answer yes or no, never throw and give no reason. Tables are built afresh on
// every call from the home text (once per home and memo on a memo's thread); an absent home means
// the context's home folder. Absolute table entries are looked up under the context's system
// root, and an entry written as the home's ".Trash" means the user's Trash folder. Where Linux
// keeps the same thing elsewhere (the XDG cache, config and data folders of the judged home, the
// user folders that user-dirs.dirs names), its row follows the original one; a row of a public
// table that names a Linux folder which does not exist is left out.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <CleanupKit/Apps/AppLocator.hpp>
#include <CleanupKit/Apps/ContainerOwnership.hpp>
#include <CleanupKit/Apps/InstalledApp.hpp>
#include <PlatformKit/PlatformContext.hpp>

namespace corvane {
class UninstallTargetIdentity;
}  // namespace corvane

namespace corvane::PathGate {

// ---- Path forms -------------------------------------------------------------------------------

// The lexical form: absolute, standardised, links untouched.
[[nodiscard]] std::string standardizeOnly(std::string_view path);

// The resolved form: the lexical form with every symbolic link resolved. For a path that does not
// exist, links are resolved one component at a time along the part that does, and the rest is
// appended as written.
[[nodiscard]] std::string normalize(std::string_view path);

// Case-insensitive: `path` (taken as given, not standardised) equals one of the standardised
// `prefixes` or lies under it ("/a/bc" is not under "/a/b").
[[nodiscard]] bool isUnderComponentPrefixes(std::string_view path,
                                            const std::vector<std::string>& prefixes);

// The path lies inside the user's Trash folder T of `home` (absent: the context's home), both
// sides resolved and compared in exact case. T itself, its parent and the Trash's info folder are
// not inside: only the entries below T are items in the Trash.
[[nodiscard]] bool isUnderUserTrash(std::string_view path, const std::optional<std::string>& home,
                                    const PlatformContext& context);

// ---- Tables -----------------------------------------------------------------------------------

// The lower-case extensions of installer packages: the original platform's disk images and
// packages ("dmg", "pkg", "mpkg"), then Linux's ("deb", "rpm", "flatpak"). The installer package
// scanner offers only files with these extensions, and the installer package rule accepts only
// them.
inline constexpr std::array<std::string_view, 6> supportedExtensions = {"dmg", "pkg", "mpkg",
                                                                        "deb", "rpm", "flatpak"};

// The Linux packages among them: only a regular file is one (a folder so named is not).
inline constexpr std::array<std::string_view, 3> fileOnlyExtensions = {"deb", "rpm", "flatpak"};

// The installer package rule's answer for one extension: lower-cased, one of the above.
[[nodiscard]] bool isSupportedInstallerExtension(std::string_view extension);
// Lower-cased, one of `fileOnlyExtensions`.
[[nodiscard]] bool isFileOnlyInstallerExtension(std::string_view extension);

// Twelve places that hold secrets or the system's own programs: the home's keychains, mail,
// messages, cloud documents, ".ssh", ".aws" and ".gnupg", then "/System", "/usr/bin",
// "/usr/sbin", "/bin" and "/sbin"; then the Linux key and mail stores that exist: the XDG data
// folder's "keyrings", "kwalletd", "evolution", "local-mail" and "geary", the home's ".pki" and
// ".thunderbird".
[[nodiscard]] std::vector<std::string> secretHardBlockPrefixes(
    const std::optional<std::string>& home, const PlatformContext& context);

// The home's Documents, Desktop, Downloads, Pictures and Library/Preferences, then the localized
// Documents, Desktop, Downloads and Pictures of user-dirs.dirs that differ from those.
[[nodiscard]] std::vector<std::string> personalDataHardBlockPrefixes(
    const std::optional<std::string>& home, const PlatformContext& context);

// The secret entries followed by the personal-data entries (17).
[[nodiscard]] std::vector<std::string> sensitiveHardBlockPrefixes(
    const std::optional<std::string>& home, const PlatformContext& context);

// The secret entries followed by the home's Documents, Desktop, Downloads and Pictures (16) and
// their localized counterparts: an uninstall may remove an application's preferences.
[[nodiscard]] std::vector<std::string> uninstallHardBlockPrefixes(
    const std::optional<std::string>& home, const PlatformContext& context);

// The eleven data folders of command-line AI tools in the home folder (".codex", ".claude", ...).
// The orphan scanner recognises tool data folders by the same list.
[[nodiscard]] std::vector<std::string> cliDataAllowPrefixes(const std::optional<std::string>& home,
                                                            const PlatformContext& context);

// ---- Hard blocks and names --------------------------------------------------------------------

// The lexical or the resolved form of `path` lies in a secret place (any letter case).
[[nodiscard]] bool isSecretHardBlocked(std::string_view path,
                                       const std::optional<std::string>& home,
                                       const PlatformContext& context);
// The same with the sensitive table.
[[nodiscard]] bool isSensitiveHardBlocked(std::string_view path,
                                          const std::optional<std::string>& home,
                                          const PlatformContext& context);
// The same with the uninstall table.
[[nodiscard]] bool isUninstallHardBlocked(std::string_view path,
                                          const std::optional<std::string>& home,
                                          const PlatformContext& context);

// The last component of the resolved path names a browser's passwords, cookies or account store
// ("Login Data", "Cookies", "key4.db", ...; any name beginning with "login data" or "web data"),
// in any letter case.
[[nodiscard]] bool isBrowserCredentialPath(std::string_view path);

// ---- Gates ------------------------------------------------------------------------------------

// The junk scanner may list or report `path`: it lies in a container-runtime cache, a local model
// runtime, browser data or a Flatpak or Snap application's cache folder, or else, outside the
// sensitive and container folders (and Linux's settings folders and application containers), in
// a junk location (caches, logs, developer data, the Trash, package caches, temporary folders).
[[nodiscard]] bool isPathAllowedForScan(std::string_view path,
                                        const std::optional<std::string>& home,
                                        const PlatformContext& context);

// A cleanup may move `path` to the Trash. Protected media libraries, the top folders of the
// machine and the home, the Trash's own folders, secret places and browser credential files are
// refused first. A path is then accepted only through an allow list (container-runtime caches,
// model runtimes, command-line tool data, browser data, junk and application state folders), the
// cache folders of Flatpak and Snap applications reached without a link,
// the wallpaper rule, the installer package rule, the large-file rule, a property list directly
// in LaunchAgents, a ".service" unit directly in the home's systemd user folder, or a program
// directly in the home's ".local/bin" or "bin". Only the installer package and large-file rules
// reach into the personal folders.
[[nodiscard]] bool isSafeToTrash(std::string_view path, const std::optional<std::string>& home,
                                 const PlatformContext& context);

// The Trash gate of leftovers: a path in the Containers or Group Containers folder is accepted
// only as a direct child of Containers, reached without links, outside every sensitive place,
// that is an existing folder whose owner is proven gone by a fresh ownership verdict, and only
// when the installed applications are known (absent or empty refuses). A Flatpak application's
// folder "~/.var/app/<id>" or a snap's "~/snap/<name>" is accepted only whole, as a folder reached
// without links, outside every sensitive place, while no installation read afresh may hold the
// application. Any other path goes through `isSafeToTrash`.
[[nodiscard]] bool isSafeOrphanToTrash(
    std::string_view path, const std::optional<std::vector<InstalledApp>>& installedApps,
    const std::optional<std::string>& home, const PlatformContext& context);

// The same with a locator that several judgements share (one per task, never across threads).
[[nodiscard]] bool isSafeOrphanToTrash(
    std::string_view path, const std::optional<std::vector<InstalledApp>>& installedApps,
    const std::optional<std::string>& home, AppLocator& locator, const PlatformContext& context);

// An installer package (an extension of `supportedExtensions` in any letter case; a Linux
// package only as a regular file) that exists strictly inside the home's Downloads, Desktop or
// Documents or their localized counterparts, or inside `sharedRoot` when given, reached without
// any link and not itself a link, outside secret places and media libraries.
[[nodiscard]] bool isSafeInstallerPackageTrashPath(std::string_view path,
                                                   const std::optional<std::string>& home,
                                                   const std::optional<std::string>& sharedRoot,
                                                   const PlatformContext& context);

// The logical size at which a file or folder counts as large: 100 MiB.
inline constexpr std::uint64_t largeFileThresholdBytes = 104'857'600;

// A file or folder of at least `largeFileThresholdBytes` strictly inside one of the home's content
// folders (Downloads, Desktop, Documents, Pictures, Movies, Music, ".cache", ".local/share", each
// followed by its Linux counterpart: the localized user folders, Videos, the XDG cache and data
// folders), or directly inside Library/Application Support; never in a media library, a secret
// place, the large app-data folders, the container folders, or the XDG data folder's installed
// Flatpak applications, container storage and pnpm home. A folder's size is its own reported size
// when that is already large enough, else the logical size of its visible regular files, counted
// over at most 50,000 entries and only until the threshold is reached.
[[nodiscard]] bool isAllowedLargeFileTrashPath(std::string_view path,
                                               const std::optional<std::string>& home,
                                               const PlatformContext& context);

// ---- Uninstall --------------------------------------------------------------------------------

// An application uninstall may move `path` to the Trash for `target`, judged in resolved form
// against the context's home. The target's own bundle and everything inside it pass when its path
// names a bundle (".app" in any case). Anything else must not be another bundle or inside one, lie
// outside both Applications folders, media libraries and secret places, and lie strictly inside
// one of the per-application Library folders, the XDG data, config, cache and state folders,
// Flatpak's per-application folder or the shared folder. In Preferences and LaunchAgents only
// ".plist" names pass, in the autostart folder only the target identifier's ".desktop" entry;
// mail and keychain folders, and the entries of the XDG folders that every application shares or
// that hold secrets, never do. A container passes only with a fresh ownership verdict for which
// the target reports no retention reason; a Flatpak folder only as a whole and named by the
// target's identifier. A direct child of Application Support, Application Scripts, the container
// folders or the XDG folders, or anything inside one, must be attributed to the target: by the
// ownership rules, a release channel, a base identifier for its helpers, its name or bundle name,
// or as a path the preview showed; a vendor's shared folder never is. Reads the file system and,
// for containers, the installed applications afresh on every call.
[[nodiscard]] bool isSafeForUninstall(std::string_view path, const UninstallTargetIdentity& target,
                                      const PlatformContext& context);

// `path` lies strictly inside the home's Containers or Group Containers folder (the folders
// themselves are not container paths). Compared as given, in exact case.
[[nodiscard]] bool isContainerPath(std::string_view path, const PlatformContext& context);

// The ownership verdict on the container at `path` against the applications installed right now
// (system applications included); nothing when `path` is no container path.
[[nodiscard]] std::optional<ContainerOwnership> freshContainerOwnership(
    std::string_view path, const PlatformContext& context);

}  // namespace corvane::PathGate
