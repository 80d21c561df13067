/*
 * Wraps an OpenSSL digest context that is ready for input from construction on and again after
 * each finish. Any failure of the library aborts the process, so no caller ever sees a wrong or
 * partial digest.
 */
#include <cstdlib>

#include <openssl/evp.h>

#include <PlatformKit/Sha256.hpp>

namespace corvane {

struct Sha256::State {
  struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
  };
  std::unique_ptr<EVP_MD_CTX, ContextFree> context{EVP_MD_CTX_new()};

  void start() {
    // A digest that cannot run would make every comparison meaningless.
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
      std::abort();
    }
  }
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
  state_->start();
}

// Defaulted here because destroying the unique_ptr needs the complete State. A moved-from hasher
// has no state and must be assigned to before further use.
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;
Sha256::~Sha256() = default;

void Sha256::update(std::string_view bytes) {
  // An empty view may carry a null pointer, and skipping it leaves the digest unchanged.
  if (!bytes.empty() && EVP_DigestUpdate(state_->context.get(), bytes.data(), bytes.size()) != 1) {
    std::abort();
  }
}

Sha256::Digest Sha256::finish() {
  Digest digest{};
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(state_->context.get(), digest.data(), &length) != 1 ||
      length != digest.size()) {
    std::abort();
  }
  // A finalised context takes no more data until it is initialised again.
  state_->start();
  return digest;
}

std::string Sha256::finishHex() {
  return hex(finish());
}

std::string Sha256::hexDigest(std::string_view bytes) {
  Sha256 hasher;
  hasher.update(bytes);
  return hasher.finishHex();
}

std::string Sha256::hex(const Digest& digest) {
  constexpr std::string_view digits = "0123456789abcdef";
  std::string text;
  text.reserve(digest.size() * 2);
  for (const std::uint8_t byte : digest) {
    // High half first: byte 0xA7 gives "a7".
    text.push_back(digits[byte >> 4]);
    text.push_back(digits[byte & 0x0F]);
  }
  return text;
}

}  // namespace corvane
