// The argument and environment arrays a new program is started with.
#pragma once

#include <string>
#include <vector>

#include <PlatformKit/ChildProcess.hpp>

namespace corvane::Detail {

// Made before any fork, since only system calls may run between a fork and the exec. The arrays
// point into the strings it holds, so it is neither copied nor moved.
class ExecArrays {
 public:
  explicit ExecArrays(const ChildProcess::Request& request);
  ExecArrays(const ExecArrays&) = delete;
  ExecArrays& operator=(const ExecArrays&) = delete;

  [[nodiscard]] const char* path() const { return argumentList_.front(); }
  [[nodiscard]] char* const* arguments() { return argumentList_.data(); }
  // The request's environment, or this process's own when it names none.
  [[nodiscard]] char* const* environment();

 private:
  std::vector<std::string> arguments_;
  std::vector<std::string> variables_;
  std::vector<char*> argumentList_;
  std::vector<char*> variableList_;
  bool ownEnvironment_;
};

}  // namespace corvane::Detail
