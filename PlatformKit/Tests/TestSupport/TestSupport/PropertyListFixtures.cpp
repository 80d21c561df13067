#include "PropertyListFixtures.hpp"

#include <cstdint>
#include <vector>

namespace corvane::testing {

std::string sharedReferencePropertyList(int nesting) {
  // Objects: 0 the dictionary, 1 its key, 2 .. nesting + 1 the arrays, nesting + 2 the leaf.
  // References and offsets are one byte wide, so the chain stays short of 250 objects.
  const int leaf = nesting + 2;
  std::string bytes = "bplist00";
  std::vector<std::uint8_t> offsets;
  const auto begin = [&] { offsets.push_back(static_cast<std::uint8_t>(bytes.size())); };
  begin();
  bytes += "\xD1";
  bytes += static_cast<char>(1);
  bytes += static_cast<char>(2);
  begin();
  bytes += "\x55Label";
  for (int array = 2; array < leaf; ++array) {
    begin();
    bytes += "\xA2";
    bytes += static_cast<char>(array + 1);
    bytes += static_cast<char>(array + 1);
  }
  begin();
  bytes += "\x51x";
  const auto table = static_cast<std::uint8_t>(bytes.size());
  for (const std::uint8_t offset : offsets) {
    bytes += static_cast<char>(offset);
  }
  bytes += std::string(6, '\0');
  bytes += static_cast<char>(1);  // offset width
  bytes += static_cast<char>(1);  // reference width
  bytes += std::string(7, '\0') + static_cast<char>(offsets.size());
  bytes += std::string(8, '\0');  // the top object
  bytes += std::string(7, '\0') + static_cast<char>(table);
  return bytes;
}

}  // namespace corvane::testing
