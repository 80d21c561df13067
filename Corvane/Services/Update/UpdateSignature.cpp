/*
 * Checks a file's Ed25519 signature with OpenSSL. The key and signature texts are decoded and
 * their lengths checked first, then the file is mapped into memory and verified in a single call.
 * Each failure along the way, from a bad digit to an unreadable file, gives the same false.
 */
#include "Services/Update/UpdateSignature.hpp"

#include <array>
#include <cstdint>
#include <fcntl.h>
#include <memory>
#include <optional>

#include <openssl/evp.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <PlatformKit/Base64.hpp>
#include <PlatformKit/UniqueFd.hpp>

namespace corvane::UpdateSignature {
namespace {

// Turns 64 hexadecimal digits, in either case, into 32 bytes. The pair "3f" gives 3 and then 3 *
// 16 + 15 = 63; one other character voids the whole key.
std::optional<std::array<unsigned char, 32>> keyBytes(std::string_view hex) {
  if (hex.size() != 64) {
    return std::nullopt;
  }
  std::array<unsigned char, 32> bytes{};
  for (std::size_t index = 0; index < 32; ++index) {
    int value = 0;
    for (const char c : hex.substr(index * 2, 2)) {
      int digit = -1;
      if (c >= '0' && c <= '9')
        digit = c - '0';
      if (c >= 'a' && c <= 'f')
        digit = c - 'a' + 10;
      if (c >= 'A' && c <= 'F')
        digit = c - 'A' + 10;
      if (digit < 0) {
        return std::nullopt;
      }
      value = value * 16 + digit;
    }
    bytes[index] = static_cast<unsigned char>(value);
  }
  return bytes;
}

struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// The file's bytes mapped read-only for the one-shot verification Ed25519 needs.
class MappedFile {
 public:
  // A failure leaves `valid_` false instead of throwing. The descriptor closes on return, but the
  // mapping stays until the destructor.
  explicit MappedFile(const std::string& path) {
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    struct stat status {};
    if (!fd || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
      return;
    }
    size_ = static_cast<std::size_t>(status.st_size);
    // mmap refuses a length of zero, so an empty file counts as valid without a mapping.
    if (size_ == 0) {
      valid_ = true;
      return;
    }
    void* address = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd.get(), 0);
    if (address != MAP_FAILED) {
      data_ = address;
      valid_ = true;
    }
  }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile() {
    if (data_) {
      ::munmap(data_, size_);
    }
  }
  [[nodiscard]] bool valid() const { return valid_; }
  [[nodiscard]] const unsigned char* data() const {
    // An empty file still yields a non-null pointer, to go with its size of zero.
    static const unsigned char empty = 0;
    return data_ ? static_cast<const unsigned char*>(data_) : &empty;
  }
  [[nodiscard]] std::size_t size() const { return size_; }

 private:
  void* data_ = nullptr;
  std::size_t size_ = 0;
  bool valid_ = false;
};

}  // namespace

bool verifyFile(const std::string& path, std::string_view publicKeyHex,
                std::string_view signatureBase64) {
  const auto key = keyBytes(publicKeyHex);
  const auto signature = Base64::decode(signatureBase64);
  if (!key || !signature || signature->size() != 64) {
    return false;
  }
  const std::unique_ptr<EVP_PKEY, KeyFree> publicKey(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key->data(), key->size()));
  const std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
  const MappedFile file(path);
  // The digest argument is null because Ed25519 does its own hashing. This setup must succeed
  // before the verification below.
  if (!publicKey || !context || !file.valid() ||
      EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, publicKey.get()) != 1) {
    return false;
  }
  // OpenSSL returns 1 only for a match; zero and negative results both mean failure, so a plain
  // truth test would be wrong.
  return EVP_DigestVerify(context.get(), signature->data(), signature->size(), file.data(),
                          file.size()) == 1;
}

}  // namespace corvane::UpdateSignature
