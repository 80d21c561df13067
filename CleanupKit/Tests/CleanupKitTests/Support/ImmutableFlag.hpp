// Sets or clears the immutable attribute of a file or folder, as `chattr +i` does. Only root may,
// and only where the file system keeps the attribute; callers skip their test when it is refused.
#pragma once

#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <utility>

#include <linux/fs.h>
#include <sys/ioctl.h>

namespace corvane::testing {

// True when the attribute now has the asked state.
inline bool setImmutable(const std::string& path, bool immutable) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) {
    return false;
  }
  int flags = 0;
  bool done = ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
  if (done) {
    flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(descriptor);
  return done;
}

// Clears the attribute when it goes, so the temporary folder can be removed.
class ImmutableGuard {
 public:
  explicit ImmutableGuard(std::string path) : path_(std::move(path)) {
    set_ = setImmutable(path_, true);
  }
  ImmutableGuard(const ImmutableGuard&) = delete;
  ImmutableGuard& operator=(const ImmutableGuard&) = delete;
  ~ImmutableGuard() {
    if (set_) {
      setImmutable(path_, false);
    }
  }
  // False when the system refused the attribute.
  [[nodiscard]] bool isSet() const { return set_; }

 private:
  std::string path_;
  bool set_ = false;
};

}  // namespace corvane::testing
