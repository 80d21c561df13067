// How deeply a property list nests and how many nodes it expands to, measured on its bytes before
// any parser sees them. The parser recurses once per level while reading and freeing, so a small
// hostile file nested thousands deep would exhaust the stack; and it copies an object for every
// reference to it, so a binary list whose containers share their children (each array holding the
// next one twice) expands a few hundred bytes into millions of nodes.
#pragma once

#include <cstdint>
#include <string_view>

namespace corvane::Detail {

enum class PropertyListBounds {
  within,
  tooDeep,   // containers (arrays, dictionaries, sets) nest more than the depth allows
  tooLarge,  // more nodes than the budget once every reference is followed
  malformed  // too broken to measure, or holding a NUL character the parser cannot hand out
};

// Measures `bytes` against `maximumDepth` and `maximumNodes`. Binary lists ("bplist00") are walked
// through their offset table without recursion, following every reference as the parser will
// (no de-duplication, so shared and cyclic references count each time), and the walk stops as
// soon as the budget is spent; anything else is read as XML, whose elements are counted and whose
// nesting is measured in one pass.
[[nodiscard]] PropertyListBounds measurePropertyList(std::string_view bytes, int maximumDepth,
                                                     std::uint64_t maximumNodes);

}  // namespace corvane::Detail
