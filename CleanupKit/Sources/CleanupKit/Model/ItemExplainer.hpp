// Turns what a scanner knows about a location (name, path, junk category, owning application)
// into the explanation the user sees: a title, what it is, what cleaning it does, and a base
// risk. The item constructor calls `explain` for every item; the cleanup screens call `classify`
// and `humanizeBundle` themselves so they pick the same kind and label for the same item.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include <CleanupKit/Model/CleanupCategory.hpp>
#include <CleanupKit/Model/CleanupRisk.hpp>
#include <PlatformKit/PlatformContext.hpp>
#include <PlatformKit/RawRepresentable.hpp>

namespace corvane {

// What a location looks like, from ordered substring tests; `categoryDefault` when nothing more
// specific applies. The raw value is the case name.
enum class CleanupItemPatternKind {
  temp,
  derivedData,
  coreSimulator,
  homebrew,
  localModel,
  aiHistory,
  aiCacheOrLog,
  wallpaper,
  mumuSimulator,
  colimaVM,
  docker,
  devDependencyCache,
  npmCache,
  trash,
  appleSystemCache,
  secrets,
  browser,
  chatApp,
  devOrSystemTool,
  log,
  userCache,
  categoryDefault,
};

template <>
struct RawValues<CleanupItemPatternKind> {
  static constexpr std::array<std::string_view, 22> values = {
      "temp",          "derivedData",    "coreSimulator",    "homebrew",
      "localModel",    "aiHistory",      "aiCacheOrLog",     "wallpaper",
      "mumuSimulator", "colimaVM",       "docker",           "devDependencyCache",
      "npmCache",      "trash",          "appleSystemCache", "secrets",
      "browser",       "chatApp",        "devOrSystemTool",  "log",
      "userCache",     "categoryDefault"};
};

// Stateless; nothing here touches the file system or fails.
namespace ItemExplainer {

// The explanation of one location. `risk` is only the base: the item constructor passes it
// through the risk policy's refinement.
struct Result {
  std::string title;
  std::string what;
  std::string effect;
  CleanupRisk risk = CleanupRisk::caution;

  friend bool operator==(const Result&, const Result&) = default;
};

// The first matching pattern kind for the location. The rules overlap on purpose, so their order
// decides: every `temp` item is `temp`, a "com.apple." name wins over a browser word, and every
// test is a plain substring test ("bun" also hits "bundle"). A path strictly inside the user's
// Trash folder of `context` counts as in the Trash, compared lexically and in exact case.
[[nodiscard]] CleanupItemPatternKind classify(std::string_view name, std::string_view path,
                                              CleanupCategory category,
                                              const PlatformContext& context);

// The texts and base risk of the location's kind. Titles that name the location use `appName`
// when given, else `humanizeBundle(name)`.
[[nodiscard]] Result explain(std::string_view name, std::string_view path, CleanupCategory category,
                             std::optional<std::string_view> appName,
                             const PlatformContext& context);

// A readable label for a bundle-identifier-like name: for a name beginning "com.", "org.", "net."
// or "io." (exact case) its last non-empty dot-separated part ("com.example.Notes" -> "Notes");
// any other name unchanged ("Notes.app").
[[nodiscard]] std::string humanizeBundle(std::string_view name);

}  // namespace ItemExplainer
}  // namespace corvane
