// Helpers shared by the tests that start real processes.
#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

#include <PlatformKit/FileSystem.hpp>

namespace corvane {

// A /bin/sh command line running `script`.
inline std::vector<std::string> shell(const std::string& script) {
  return {"/bin/sh", "-c", script};
}

// The process has exited: its /proc entry is gone or it is a zombie nobody has reaped yet.
inline bool hasEnded(pid_t pid) {
  const Result<std::string> stat = FileSystem::readFile("/proc/" + std::to_string(pid) + "/stat");
  if (!stat) {
    return true;
  }
  const std::size_t close = stat->rfind(')');
  return close != std::string::npos && close + 2 < stat->size() &&
         ((*stat)[close + 2] == 'Z' || (*stat)[close + 2] == 'X');
}

}  // namespace corvane
