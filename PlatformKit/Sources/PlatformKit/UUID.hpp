// A 128-bit universally unique identifier; random ones are version 4 from the system's
// cryptographic generator. Its text is the canonical 36-character upper-case form.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

class UUID {
 public:
  using Bytes = std::array<std::uint8_t, 16>;

  // A fresh random identifier.
  UUID();
  explicit UUID(const Bytes& bytes) : bytes_(bytes) {}

  // The version 4 identifier made of 16 random bytes: their version and variant bits set.
  [[nodiscard]] static UUID fromRandomBytes(Bytes bytes);

  // Parses the 8-4-4-4-12 hexadecimal form in either case; nothing for any other text.
  [[nodiscard]] static std::optional<UUID> fromString(std::string_view text);

  // "E621E1F8-C36C-495A-93FC-0C247A3E6E5F".
  [[nodiscard]] std::string uuidString() const;
  [[nodiscard]] const Bytes& bytes() const { return bytes_; }

  friend bool operator==(const UUID&, const UUID&) = default;
  friend auto operator<=>(const UUID&, const UUID&) = default;

 private:
  Bytes bytes_{};
};

}  // namespace corvane
