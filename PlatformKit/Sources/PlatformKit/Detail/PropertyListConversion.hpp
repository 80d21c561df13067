// Converts the tree that libplist parsed into a value. Every node (a dictionary's keys included)
// is counted against a budget and the nesting against a depth once more: the bounds measured on
// the bytes stand in front of the parser, and this holds should the two ever count differently.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include <plist/plist.h>

#include <PlatformKit/PlatformError.hpp>
#include <PlatformKit/PropertyValue.hpp>

namespace corvane::Detail {

// Property-list dates count from 2001-01-01 00:00:00 UTC.
inline constexpr std::int64_t propertyListReferenceDate = 978'307'200;

// Memory that libplist hands out with malloc.
struct MallocDeleter {
  void operator()(void* memory) const { std::free(memory); }
};
template <typename T>
using Malloced = std::unique_ptr<T, MallocDeleter>;

// A failure of the property list domain with `message`, and the one of bytes that are none.
[[nodiscard]] PlatformError propertyListError(std::string message);
[[nodiscard]] PlatformError notAPropertyList();

// The value of `root`; "not a property list" beyond `maximumNodes` nodes or for a text that is not
// UTF-8, "property list nested too deeply" beyond `maximumDepth` levels.
[[nodiscard]] Result<PropertyValue> convertPropertyList(plist_t root, int maximumDepth,
                                                        std::uint64_t maximumNodes);

}  // namespace corvane::Detail
