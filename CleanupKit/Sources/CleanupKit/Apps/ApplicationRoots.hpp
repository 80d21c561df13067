// The folders applications are installed in, and the walk that finds the bundles in them. The
// walk never enters hidden folders, packages, bundles or links, and stops at each root's depth
// limit, so a root full of documents costs little.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <PlatformKit/PlatformContext.hpp>

namespace corvane::ApplicationRoots {

struct Root {
  std::string path;
  // Entries down to this level are visited; the root's direct children are level 1.
  int depthLimit = 0;
  // The system's own applications.
  bool isSystem = false;
};

// The context's application roots in search order (as `PlatformContext::applicationRoots` lists
// them) with their depth limits: "/Applications" 6, the home's "Applications" 6, "/Users/Shared" 4
// and, only when `includeSystem`, "/System/Applications" 6.
[[nodiscard]] std::vector<Root> searchRoots(const PlatformContext& context, bool includeSystem);

// The three places an installed application normally lies in: "/Applications", the home's
// "Applications" and "/Users/Shared", as the context locates them.
[[nodiscard]] std::vector<std::string> standardPlaces(const PlatformContext& context);

// The last component's extension is exactly "app" ("Foo.app"; not "Foo.APP", not ".app").
[[nodiscard]] bool hasAppExtension(std::string_view path);

enum class Visit { next, stop };

// Calls `visit` with the path of every entry below the root, depth first in the order the file
// system lists them, until it answers `stop`. Names beginning with "." are neither visited nor
// entered; links, packages (".app" bundles among them) and entries at the depth limit are visited
// but not entered. A root that does not exist or cannot be read visits nothing, and an unreadable
// folder inside is passed over.
void enumerate(const Root& root, const std::function<Visit(const std::string& path)>& visit);

}  // namespace corvane::ApplicationRoots
