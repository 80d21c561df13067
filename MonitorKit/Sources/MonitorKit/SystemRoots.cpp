/*
 * Builds paths below the proc and sys roots by adding one slash between root and relative part;
 * `under` puts both roots below another base, so "/t" gives "/t/proc".
 */
#include <MonitorKit/SystemRoots.hpp>

namespace corvane {
namespace {

std::string joined(std::string_view root, std::string_view relative) {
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

SystemRoots SystemRoots::under(std::string_view base) {
  return SystemRoots{joined(base, "proc"), joined(base, "sys")};
}

}  // namespace corvane
