// Whether the server behind a URL on this machine's loopback interface is the user's: only a
// listening socket of this user, or of a system account (a system service), is trusted with the
// assistant's prompts and the machine context they carry. Any account may bind a free local port
// first.
#pragma once

#include <string_view>

namespace corvane::LocalServerOwner {

enum class Verdict {
  notLoopback,  // the URL's host reaches no loopback address: nothing to check here
  own,          // every socket listening there is this user's or a system account's
  foreign,      // another account owns a socket listening there
  vacant,       // nothing listens there, so a connection is refused
  unknown       // who listens there cannot be established: the kernel's tables cannot be read
};

// The verdict for `url`'s host and port (the scheme's port when none is given), the host read as
// the HTTP client reads and reaches it, however it is spelled ("127.1", "localhost.", "0.0.0.0").
[[nodiscard]] Verdict of(std::string_view url, std::string_view procRoot = "/proc");

}  // namespace corvane::LocalServerOwner
