// Reading the kernel's form of a POSIX access list ("system.posix_acl_access"): a little-endian
// version word (2), then one 8-byte entry per tag (tag, permissions, id).
#pragma once

#include <string_view>

namespace corvane::Detail::PosixAccessList {

enum class Verdict {
  minimal,    // owner, owning group and others only: what the mode bits already say
  extended,   // names a user or group, or carries a mask: grants beyond the mode bits
  malformed,  // no entries, a wrong version or length, or an unknown tag
};

[[nodiscard]] Verdict classify(std::string_view bytes);

}  // namespace corvane::Detail::PosixAccessList
