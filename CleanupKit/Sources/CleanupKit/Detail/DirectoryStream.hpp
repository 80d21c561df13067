// A directory stream that owns its descriptor and closes it on every path.
#pragma once

#include <cerrno>
#include <dirent.h>
#include <memory>
#include <optional>

#include <PlatformKit/UniqueFd.hpp>

namespace corvane::Detail {

class DirectoryStream {
 public:
  // A stream over `descriptor`, which it takes over. When no stream can be made the descriptor is
  // closed, nothing is returned and errno tells why.
  [[nodiscard]] static std::optional<DirectoryStream> adopt(UniqueFd descriptor) {
    DIR* stream = ::fdopendir(descriptor.get());
    if (stream == nullptr) {
      const int error = errno;
      descriptor.reset();
      errno = error;
      return std::nullopt;
    }
    static_cast<void>(descriptor.release());
    return DirectoryStream(stream);
  }

  [[nodiscard]] int descriptor() const { return ::dirfd(stream_.get()); }

  // The next entry, or null at the end; errno is 0 at a clean end and the error otherwise.
  [[nodiscard]] const dirent* next() {
    errno = 0;
    return ::readdir(stream_.get());
  }

  void rewind() { ::rewinddir(stream_.get()); }

 private:
  struct Closer {
    void operator()(DIR* stream) const { ::closedir(stream); }
  };
  explicit DirectoryStream(DIR* stream) : stream_(stream) {}

  std::unique_ptr<DIR, Closer> stream_;
};

}  // namespace corvane::Detail
