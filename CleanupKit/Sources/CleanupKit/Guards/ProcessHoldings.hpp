// What running programs hold in the file system: the files they have open, the folders they work
// in, the files they map and the sockets they listen on (which an open descriptor names only by
// number). An entry of a temporary folder that any of them holds belongs to a
// live program however old it looks, so it is never offered. Read from /proc once for all the
// paths a step asks about, and only from the processes this user may read (every one as root);
// a process that ends or hides its entries meanwhile is passed over.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

class ProcessHoldings {
 public:
  // What the processes under `procRoot` hold inside one of `folders` (each given in resolved
  // form, as the kernel names paths). Nothing when the process table cannot be listed.
  [[nodiscard]] static std::optional<ProcessHoldings> read(std::string_view procRoot,
                                                           const std::vector<std::string>& folders);

  // Holdings made of `paths`, in any order.
  explicit ProcessHoldings(std::vector<std::string> paths);

  // Something held is `path` itself or lies inside it. `path` is compared as given, so pass its
  // resolved form.
  [[nodiscard]] bool holdsAnythingIn(std::string_view path) const;

  // The file a /proc/<pid>/maps line maps: what follows its fifth field when that is an absolute
  // path, without the " (deleted)" mark of a file removed since; nothing for anonymous memory,
  // the stack, the heap and other kernel mappings.
  [[nodiscard]] static std::optional<std::string_view> mappedPath(std::string_view line);

  // The path a socket of a /proc/net/unix line is bound to: its eighth field when that is an
  // absolute path; nothing for the header, an unbound or an abstract socket.
  [[nodiscard]] static std::optional<std::string_view> socketPath(std::string_view line);

  // A path as a /proc link names it, without the " (deleted)" mark; nothing for what is no path
  // ("socket:[…]", "pipe:[…]", "anon_inode:…").
  [[nodiscard]] static std::optional<std::string_view> linkedPath(std::string_view target);

 private:
  std::vector<std::string> paths_;  // sorted, without duplicates
};

}  // namespace corvane
