/*
 * Decides whether a path belongs to the product's own data. Names below a "Library" folder are
 * judged first, then the path is compared with the product's folders in the data, config and cache
 * locations. That comparison runs both ways, because moving a parent folder would take the
 * product's folder along.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <CleanupKit/CliTools/Detail/CliProductData.hpp>
#include <CleanupKit/Detail/PathChecks.hpp>
#include <CleanupKit/PathRules/PathGate.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane::Detail {

bool namesProduct(std::string_view name) {
  const std::string lower = Text::lowercased(name);
  const std::string identifier(PlatformContext::bundleIdentifier);
  // The added "." keeps a longer name that merely begins with the identifier from matching.
  return lower == Text::lowercased(PlatformContext::productFolderName) || lower == identifier ||
         lower.starts_with(identifier + ".") || lower.starts_with("com.corvane.");
}

bool isProductData(std::string_view path, const PlatformContext& context) {
  if (path == "/") {
    return true;
  }
  const std::vector<std::string_view> components = literalComponents(path);
  const auto library = std::find_if(components.begin(), components.end(), [](auto component) {
    return Text::lowercased(component) == "library";
  });
  // The search starts after the first "Library": for "/Users/a/Library/Caches/Corvane" it tests
  // "Caches" and "Corvane".
  if (library != components.end() &&
      std::any_of(std::next(library), components.end(),
                  [](auto component) { return namesProduct(component); })) {
    return true;
  }
  for (const std::string& base : {context.dataHome, context.configHome, context.cacheHome}) {
    for (const std::string_view name :
         {PlatformContext::productFolderName, PlatformContext::bundleIdentifier}) {
      const std::string folder = Path::appendingComponent(base, name);
      for (const std::string& root : {Path::standardize(folder), PathGate::normalize(folder)}) {
        if (Path::isEqualOrUnder(path, root) || Path::isEqualOrUnder(root, path)) {
          return true;
        }
      }
    }
  }
  return false;
}

}  // namespace corvane::Detail
