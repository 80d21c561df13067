// Name and path helpers of the junk scanner's shared operations.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace corvane::Detail {

// The owning application of an entry name: the last non-empty piece of a reverse-domain name
// ("com.", "org.", "net."), nothing when it has none; any other name itself.
[[nodiscard]] std::optional<std::string> friendlyAppName(std::string_view name);

// True when `resolved`, a path whose links are already resolved, equals one of `roots` or lies
// under one; the roots are compared as given (callers resolve them beforehand).
[[nodiscard]] bool isUnderAnyExcluded(std::string_view resolved,
                                      const std::set<std::string>& roots);

// The entries of the XDG cache folder `cache` that are no cache (links resolved): the model
// stores and downloads of the large app-data inventory (llama.cpp, whisper, huggingface, torch,
// lm-studio), live databases (tracker, tracker3, evolution), files the user received or has yet
// to upload (obexd, rclone) and saved sessions.
[[nodiscard]] std::set<std::string> personalCacheEntries(std::string_view cache);

// The cache entry `name`, resolving to `resolved`, is or lies in one of `personal`, or is a
// keyring's folder ("keyring-" followed by anything, by either name).
[[nodiscard]] bool isPersonalCacheEntry(std::string_view name, std::string_view resolved,
                                        const std::set<std::string>& personal);

// An entry `name` of a cache folder, resolving to `resolved`, that is the product's own by either
// name (its folder "Corvane", its identifier "zir.oruziru.rod" or one extending it, a
// "com.corvane." name), or Qt's or Mesa's shader cache ("qtshadercache-<abi>",
// "mesa_shader_cache" and "mesa_shader_cache_db", which the programs drawing with them share and
// this one writes and maps while it scans), in any letter case: the product's shader and QML
// caches and its downloaded updates are never offered to itself.
[[nodiscard]] bool isOwnCacheEntry(std::string_view name, std::string_view resolved);

// A socket or a named pipe is at `path` (itself, not followed), or `path` is a folder (not a link)
// holding one directly: moving either cuts the session that listens or reads there. An
// unreadable folder holds none that can be seen.
[[nodiscard]] bool holdsSocketOrPipe(const std::string& path);

}  // namespace corvane::Detail
