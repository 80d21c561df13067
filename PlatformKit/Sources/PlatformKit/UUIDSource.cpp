#include <algorithm>
#include <cstdlib>

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <PlatformKit/UUIDSource.hpp>

namespace corvane {

UUIDSource::~UUIDSource() {
  // Bytes not handed out yet would tell the next identifiers.
  OPENSSL_cleanse(pool_.data(), pool_.size());
}

UUID UUIDSource::next() {
  if (used_ == pool_.size()) {
    if (RAND_bytes(pool_.data(), static_cast<int>(pool_.size())) != 1) {
      // Without a working random source no identifier can be trusted to be unique.
      std::abort();
    }
    used_ = 0;
  }
  UUID::Bytes bytes{};
  std::copy_n(pool_.begin() + static_cast<std::ptrdiff_t>(used_), bytes.size(), bytes.begin());
  // Used bytes are not kept, so the pool only ever holds identifiers still to come.
  std::fill_n(pool_.begin() + static_cast<std::ptrdiff_t>(used_), bytes.size(), std::uint8_t{0});
  used_ += bytes.size();
  return UUID::fromRandomBytes(bytes);
}

}  // namespace corvane
