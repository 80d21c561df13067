/*
 * Checks Sha256 against known digests, then against itself: fed in pieces, used again after
 * finishing, and moved.
 */
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <PlatformKit/Sha256.hpp>

namespace corvane {
namespace {

TEST(Sha256Tests, DigestsMatchTheStandardsTestVectors) {
  // The third input is 56 bytes, too long for its padding to fit the same 64-byte block, so a
  // second block is hashed.
  const std::vector<std::pair<std::string, std::string>> vectors = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"}};
  for (const auto& [input, expected] : vectors) {
    EXPECT_EQ(Sha256::hexDigest(input), expected) << input;
  }
}

TEST(Sha256Tests, PiecesHashLikeTheWholeAndFinishStartsOver) {
  const std::string whole(1'000'003, 'x');
  Sha256 hasher;
  // The last piece is 579 bytes, as 244 full pieces cover 999,424; substr cuts it short at the
  // end.
  for (std::size_t offset = 0; offset < whole.size(); offset += 4'096) {
    hasher.update(std::string_view(whole).substr(offset, 4'096));
  }
  EXPECT_EQ(hasher.finishHex(), Sha256::hexDigest(whole));
  hasher.update("abc");
  EXPECT_EQ(hasher.finishHex(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

  Sha256 moved = std::move(hasher);
  moved.update("");
  EXPECT_EQ(Sha256::hex(moved.finish()), Sha256::hexDigest(""));
}

}  // namespace
}  // namespace corvane
