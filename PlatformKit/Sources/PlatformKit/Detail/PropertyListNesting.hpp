// How deeply a property list nests, measured on its bytes before any parser sees them: the
// parser recurses once per level while reading and freeing, so a small hostile file nested
// thousands deep would exhaust the stack before any later check could refuse it.
#pragma once

#include <string_view>

namespace corvane::Detail {

// The bytes nest containers (arrays, dictionaries, sets) more than `maximumDepth` levels deep, or
// are too malformed to tell. Binary lists ("bplist00") are walked through their offset table
// without recursion, each object at most once per greater depth; anything else is read as XML
// and its element nesting counted in one pass.
[[nodiscard]] bool nestsDeeperThan(std::string_view bytes, int maximumDepth);

}  // namespace corvane::Detail
