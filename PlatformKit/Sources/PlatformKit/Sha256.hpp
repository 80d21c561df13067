// SHA-256 digests: fed piece by piece, so a large file or a long record list is hashed without
// being held whole. Digests are compared and stored as 64 lowercase hexadecimal digits.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace corvane {

class Sha256 {
 public:
  using Digest = std::array<std::uint8_t, 32>;

  Sha256();
  Sha256(Sha256&&) noexcept;
  Sha256& operator=(Sha256&&) noexcept;
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;
  ~Sha256();

  // Adds `bytes` to what is hashed.
  void update(std::string_view bytes);
  // The digest of everything added since creation or the last `finish`; starts over afterwards.
  [[nodiscard]] Digest finish();
  // `finish` as 64 lowercase hexadecimal digits.
  [[nodiscard]] std::string finishHex();

  // The digest of `bytes` in one call, as hexadecimal digits.
  [[nodiscard]] static std::string hexDigest(std::string_view bytes);
  // Two lowercase hexadecimal digits per byte.
  [[nodiscard]] static std::string hex(const Digest& digest);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace corvane
