// The rules that decide whether a folder or file in the user's Library, or a sandbox container,
// belongs to an installed application. Evidence is trusted in this order: the container metadata
// the system wrote, the bundle identifier in the folder's name or path, and only last the
// application's normalised name, which must be long enough, not a common word and, when the
// caller asks, unique among the installed applications. A name that looks like another
// reverse-domain identifier, or a folder shared by a whole vendor, is never attributed by name.
// Every rule is synchronous, keeps no state and never fails: what cannot be read is no evidence.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <CleanupKit/Apps/InstalledApp.hpp>

namespace corvane::AppOwnership {

using NameSet = std::unordered_set<std::string>;

// The file inside a container folder that names its owner, and the key of the owner's identifier.
inline constexpr std::string_view containerMetadataFileName =
    ".com.apple.containermanagerd.metadata.plist";
inline constexpr std::string_view containerMetadataIdentifierKey = "MCMMetadataIdentifier";
// Container metadata larger than this is not read.
inline constexpr std::size_t maximumContainerMetadataBytes = 4 * 1024 * 1024;

// The 67 lower-case words that never identify one application by name (the stopwords included).
[[nodiscard]] const NameSet& genericTokens();
// The 17 lower-case folder names that many applications of one vendor share.
[[nodiscard]] const NameSet& vendorMegaFolderNames();

// Lower-cased, shorter than 5 characters or one of the generic tokens.
[[nodiscard]] bool isGenericToken(std::string_view token);
// Lower-cased, one of the vendor folder names.
[[nodiscard]] bool isVendorMegaFolder(std::string_view name);

// The last component of an application's path without its extension ("Foo Bar" for
// ".../Foo Bar.app").
[[nodiscard]] std::string bundleStem(std::string_view appPath);

// The text under "MCMMetadataIdentifier" in the container metadata of `folder`; nothing when the
// file is missing, unreadable, not a regular file, not a dictionary or the value is not text.
[[nodiscard]] std::optional<std::string> containerMetadataIdentifier(std::string_view folder);

// The name (lower-cased, a ".plist" and then a ".savedstate" suffix dropped) names `bundleID`:
// equal to it, beginning with it and a dot, or holding its dot-separated parts as one contiguous
// run. An identifier shorter than 5 characters matches nothing.
[[nodiscard]] bool bundleIDMatches(std::string_view folderName, std::string_view bundleID);
// `bundleIDMatches` holds for some component of `path`.
[[nodiscard]] bool bundleIDAppearsInPath(std::string_view path, std::string_view bundleID);
// After a property-list-like suffix is dropped, the name reads as a reverse-domain identifier:
// two or more dotted parts that begin with "com.", "org.", "net.", "io.", "ai.", "app." or
// "group.", or parts of letters, digits, "-" and "_" only, 8 characters or more in all.
[[nodiscard]] bool looksLikeReverseDNS(std::string_view name);

// The keys (normalised name or bundle stem, 5 characters or more, not generic) that identify
// exactly one of `apps`.
[[nodiscard]] NameSet uniqueNormalizedNameSet(const std::vector<InstalledApp>& apps);

// The entry `folderName` at `path` belongs to `app`: by container metadata, by bundle identifier
// in the name or the path, or by the application's name or bundle stem (also with a property-list
// suffix dropped), which must then be in `uniqueNormalizedNames` unless that set is empty.
[[nodiscard]] bool folderBelongs(const InstalledApp& app, std::string_view folderName,
                                 std::string_view path, const NameSet& uniqueNormalizedNames);

// Some application of `apps` owns the entry `name` at `path`: a container whose metadata names an
// installed identifier, or `folderBelongs` for any of them. Without `uniqueNormalizedNames` the
// set is built from `apps` for this call; callers testing many folders pass it in.
[[nodiscard]] bool isOwnedByInstalled(std::string_view name, std::string_view path,
                                      const std::vector<InstalledApp>& apps,
                                      const std::optional<NameSet>& uniqueNormalizedNames = {});

// The data folders of a browser release channel and of a file-sync client that the name rules
// cannot find, under `home` (used as given): none, two or three paths, not checked for existence.
[[nodiscard]] std::vector<std::string> channelRelatedPaths(std::string_view bundleID,
                                                           std::string_view appPath,
                                                           std::string_view home);

// What a proposed path, bundle identifier or name means among the installed applications.
class DeepLinkResolution {
 public:
  enum class Kind { exact, ambiguous, none };

  [[nodiscard]] static DeepLinkResolution exact(InstalledApp app);
  // Two or more candidates, in the order of the installed list.
  [[nodiscard]] static DeepLinkResolution ambiguous(std::vector<InstalledApp> apps);
  [[nodiscard]] static DeepLinkResolution none();

  [[nodiscard]] Kind kind() const { return kind_; }
  // The one application, the candidates, or nothing.
  [[nodiscard]] const std::vector<InstalledApp>& apps() const { return apps_; }

 private:
  DeepLinkResolution(Kind kind, std::vector<InstalledApp> apps)
      : kind_(kind), apps_(std::move(apps)) {}
  Kind kind_;
  std::vector<InstalledApp> apps_;
};

// Tries the keys in order, the first that decides wins: a present path equal character for
// character to an application's path; a non-empty identifier equal to applications' identifiers
// ignoring case; a non-empty name equal, ignoring case, to applications' names or bundle stems.
// Several fits are ambiguous; nothing fits is none. Reads nothing but its arguments.
[[nodiscard]] DeepLinkResolution resolveDeepLink(const std::optional<std::string>& path,
                                                 const std::optional<std::string>& bundleID,
                                                 const std::optional<std::string>& name,
                                                 const std::vector<InstalledApp>& apps);

}  // namespace corvane::AppOwnership
