/*
 * Accepts the identifier only when the name ends there or a dot follows, so "zir.oruziru.rodeo" is
 * not the product's own.
 */
#include <CleanupKit/Detail/OwnershipText.hpp>
#include <CleanupKit/Model/ProductIdentity.hpp>
#include <PlatformKit/PlatformContext.hpp>

namespace corvane::ProductIdentity {

bool isOwnIdentifier(std::string_view name) {
  constexpr std::string_view identifier = PlatformContext::bundleIdentifier;
  // The size test guards the index.
  return (Detail::startsWithIgnoringCase(name, identifier) &&
          (name.size() == identifier.size() || name[identifier.size()] == '.')) ||
         Detail::startsWithIgnoringCase(name, "com.corvane.");
}

}  // namespace corvane::ProductIdentity
