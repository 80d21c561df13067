// The path gate's private tables and the steps its gates share: the home text, the two forms of
// a judged path, the allow-list match and the refusal of the Trash's own folders.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <PlatformKit/PlatformContext.hpp>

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

// The two forms of one judged path.
struct GatePath {
  std::string lexical;   // S: standardised, links untouched
  std::string resolved;  // N: links resolved
};
[[nodiscard]] GatePath gatePath(std::string_view path);

// The context with `home` as its home folder (everything else kept), so that rules keyed to the
// context's home (media libraries, large app-data folders) also cover the home being judged.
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
// of the system, and the per-user temporary folder.
[[nodiscard]] std::vector<std::string> junkAllowPrefixes(const std::string& home,
                                                         const PlatformContext& context);
// The junk locations followed by eleven application state and runtime cache folders (30).
[[nodiscard]] std::vector<std::string> trashAllowPrefixes(const std::string& home,
                                                          const PlatformContext& context);
// The sensitive table followed by the home's Containers, Group Containers, Application Scripts
// and the system's "/Applications": what the scan gate refuses outside its first allow lists.
[[nodiscard]] std::vector<std::string> scanBlockPrefixes(const std::string& home,
                                                         const PlatformContext& context);

// The allow-list match: `path` is not sensitive and lies in one of `prefixes`, either lexically
// with its resolved form staying inside the resolved prefix (or involving no link at all), or in
// the resolved form of a prefix that is itself reached through a link. A prefix that itself lies
// in a sensitive place accepts nothing.
[[nodiscard]] bool underAllowedPrefix(std::string_view path,
                                      const std::vector<std::string>& prefixes,
                                      const std::string& home, const PlatformContext& context);

// True when either form of `path` is the user's Trash folder T, a folder holding it (its parent
// and every ancestor), or lies inside T's parent without being strictly below T (the info folder
// and the rest of the Trash's bookkeeping). None of them is ever an item.
[[nodiscard]] bool isTrashStructure(const GatePath& path, const std::string& home,
                                    const PlatformContext& context);

// The media-library test for the context's home and, when it differs, for the judged home.
[[nodiscard]] bool isProtectedMedia(std::string_view path, const std::string& home,
                                    const PlatformContext& context);
// The large app-data test, for both homes the same way.
[[nodiscard]] bool isAppData(std::string_view path, const std::string& home,
                             const PlatformContext& context);

// The extension of the last component after its last ".", or nothing when the name has no dot
// or only a leading one.
[[nodiscard]] std::optional<std::string> pathExtension(std::string_view path);

}  // namespace corvane::Detail
