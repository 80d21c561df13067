#include <cerrno>
#include <cstring>
#include <sched.h>

#include <sys/mount.h>

#include <TestSupport/TemporaryVolume.hpp>

namespace corvane::testing {
namespace {

// Moves this process into a mount namespace of its own, once, with every mount private to it so
// that nothing mounted here propagates back to the machine.
std::string enterPrivateMountNamespace() {
  static const std::string failure = []() -> std::string {
    if (::unshare(CLONE_NEWNS) != 0) {
      return std::string("unshare: ") + std::strerror(errno);
    }
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      return std::string("mount --make-rprivate: ") + std::strerror(errno);
    }
    return {};
  }();
  return failure;
}

}  // namespace

TemporaryVolume::TemporaryVolume() {
  reason_ = enterPrivateMountNamespace();
  if (!reason_.empty()) {
    return;
  }
  if (::mount("tmpfs", folder_.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
              "size=1m,mode=0755") != 0) {
    reason_ = std::string("mount tmpfs: ") + std::strerror(errno);
    return;
  }
  mounted_ = true;
}

TemporaryVolume::~TemporaryVolume() {
  if (mounted_) {
    ::umount2(folder_.path().c_str(), MNT_DETACH);
  }
}

}  // namespace corvane::testing
