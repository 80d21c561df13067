// Hostile property lists that several kits' readers must refuse.
#pragma once

#include <string>

namespace corvane::testing {

// A binary property list of a few hundred bytes whose top dictionary holds, under "Label", an
// array chain `nesting` deep in which every array holds the next one twice: followed reference by
// reference it expands to about 2^(nesting + 1) nodes. The parser copies each reference, so at a
// nesting of 24 an unbounded read takes gigabytes.
[[nodiscard]] std::string sharedReferencePropertyList(int nesting);

}  // namespace corvane::testing
