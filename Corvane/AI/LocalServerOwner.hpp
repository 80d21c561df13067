// Whether the server behind a URL on this machine's loopback interface is the user's: only a
// listening socket of this user, or of root (a system service), is trusted with the assistant's
// prompts and the machine context they carry. Any account may bind a free local port first.
#pragma once

#include <string_view>

namespace corvane::LocalServerOwner {

enum class Verdict {
  notLoopback,  // the URL's host is not a loopback one: nothing to check here
  own,          // every socket listening there is this user's or root's
  foreign,      // another account owns a socket listening there
  unknown       // nothing listens there, or the kernel's tables cannot be read
};

// The verdict for `url`'s host and port (the scheme's port when none is given).
[[nodiscard]] Verdict of(std::string_view url, std::string_view procRoot = "/proc");

}  // namespace corvane::LocalServerOwner
