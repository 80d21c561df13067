/*
 * Builds file paths by putting a relative name under one of four roots, and whole sets of roots
 * under a base folder. All of them go through one helper, so an empty root or base gives empty
 * strings.
 */
#include <MonitorKit/Sampling/SystemRoots.hpp>

namespace corvane {
namespace {

std::string joined(std::string_view root, std::string_view relative) {
  // An unset root must not turn into a path under "/".
  if (root.empty()) {
    return {};
  }
  std::string path(root);
  path += '/';
  path += relative;
  return path;
}

}  // namespace

std::string SystemRoots::procPath(std::string_view relative) const {
  return joined(proc, relative);
}

std::string SystemRoots::sysPath(std::string_view relative) const {
  return joined(sys, relative);
}

std::string SystemRoots::etcPath(std::string_view relative) const {
  return joined(etc, relative);
}

std::string SystemRoots::runPath(std::string_view relative) const {
  return joined(run, relative);
}

// With base "/tmp/x", proc becomes "/tmp/x/proc" and procPath("stat") gives "/tmp/x/proc/stat".
SystemRoots SystemRoots::under(std::string_view base) {
  return SystemRoots{joined(base, "proc"), joined(base, "sys"), joined(base, "etc"),
                     joined(base, "run")};
}

}  // namespace corvane
