// The check that an update archive is the maker's: an Ed25519 signature over the whole file,
// against the public key compiled into the build.
#pragma once

#include <string>
#include <string_view>

namespace corvane::UpdateSignature {

// True only when `publicKeyHex` is 64 hexadecimal digits, `signatureBase64` decodes to 64 bytes
// and the signature verifies over the file's bytes. The file is read without following a link.
[[nodiscard]] bool verifyFile(const std::string& path, std::string_view publicKeyHex,
                              std::string_view signatureBase64);

}  // namespace corvane::UpdateSignature
