// Runs a check in a forked child with a mount namespace of its own, so it can mount file systems
// inside a fixture (another volume, a second path to one folder) that vanish with the child and
// are never seen by the machine.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace corvane::testing {

struct IsolatedMountChild {
  // Runs `body` in the isolated child. The body returns an empty text on success or a description
  // of what failed. Where the machine allows no private mount namespace (not root, no namespace
  // support) the body does not run: the current test is marked skipped and the result is success.
  static ::testing::AssertionResult run(const std::function<std::string()>& body);

  // Inside the child: mounts a small tmpfs at `folder`, or binds `source` there. Empty text on
  // success, else what failed.
  static std::string mountTemporaryFileSystem(std::string_view folder);
  static std::string bind(std::string_view source, std::string_view folder);
};

}  // namespace corvane::testing
