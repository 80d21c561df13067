// A small private file system (tmpfs) mounted on a fresh folder, for cases that need a second
// volume inside a fixture. The mount lives in a mount namespace of this test process alone, so
// nothing outside the process ever sees it, and it goes away with the object.
#pragma once

#include <string>
#include <string_view>

#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane::testing {

class TemporaryVolume {
 public:
  TemporaryVolume();
  TemporaryVolume(const TemporaryVolume&) = delete;
  TemporaryVolume& operator=(const TemporaryVolume&) = delete;
  ~TemporaryVolume();

  // False when this process may not mount (no CAP_SYS_ADMIN); tests then skip, and `reason`
  // says why.
  [[nodiscard]] bool isMounted() const { return mounted_; }
  [[nodiscard]] const std::string& reason() const { return reason_; }

  // The mount point: the top folder of the volume.
  [[nodiscard]] const std::string& path() const { return folder_.path(); }
  [[nodiscard]] std::string operator/(std::string_view relative) const {
    return folder_ / relative;
  }
  [[nodiscard]] const TemporaryDirectory& folder() const { return folder_; }

 private:
  TemporaryDirectory folder_;
  bool mounted_ = false;
  std::string reason_;
};

}  // namespace corvane::testing
