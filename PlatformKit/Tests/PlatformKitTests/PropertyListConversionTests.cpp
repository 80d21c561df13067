// The conversion of a parsed tree counts every node (a dictionary's keys too) and every level
// again, whatever the bounds measured on the bytes let through, so it holds should the two ever
// count differently. Trees are built or parsed with libplist itself.
#include <cstdint>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <PlatformKit/Detail/PropertyListConversion.hpp>
#include <PlatformKit/PropertyList.hpp>
#include <TestSupport/PropertyListFixtures.hpp>

namespace corvane {
namespace {

struct TreeDeleter {
  void operator()(plist_t node) const { plist_free(node); }
};
using Tree = std::unique_ptr<void, TreeDeleter>;

// What converting `tree` within the bounds ends in: "converted" or the failure's message.
std::string outcome(const Tree& tree, int maximumDepth, std::uint64_t maximumNodes) {
  const Result<PropertyValue> converted =
      Detail::convertPropertyList(tree.get(), maximumDepth, maximumNodes);
  if (converted) {
    return "converted";
  }
  EXPECT_EQ(converted.error().domain, PropertyList::errorDomain);
  return converted.error().message;
}

TEST(PropertyListConversionTests, EveryNodeAndLevelCountsAgainstTheConversionsOwnBounds) {
  // {"a": [true, true, true], "b": "x"}: the dictionary, two keys, the array, its three elements
  // and the text make 8 nodes on levels 0 to 2.
  const Tree tree(plist_new_dict());
  plist_t array = plist_new_array();
  for (int element = 0; element < 3; ++element) {
    plist_array_append_item(array, plist_new_bool(1));
  }
  plist_dict_set_item(tree.get(), "a", array);
  plist_dict_set_item(tree.get(), "b", plist_new_string("x"));
  EXPECT_EQ(outcome(tree, 2, 8), "converted");
  EXPECT_EQ(outcome(tree, 2, 7), "not a property list");
  EXPECT_EQ(outcome(tree, 1, 8), "property list nested too deeply");

  // libplist copies every shared reference while it parses: the list of nesting 8 becomes a tree
  // of 2^9 + 1 nodes, which the conversion counts in full.
  const std::string shared = testing::sharedReferencePropertyList(8);
  plist_t parsed = nullptr;
  plist_from_memory(shared.data(), static_cast<std::uint32_t>(shared.size()), &parsed);
  const Tree expanded(parsed);
  ASSERT_NE(expanded, nullptr);
  EXPECT_EQ(outcome(expanded, 256, 513), "converted");
  EXPECT_EQ(outcome(expanded, 256, 512), "not a property list");
}

}  // namespace
}  // namespace corvane
