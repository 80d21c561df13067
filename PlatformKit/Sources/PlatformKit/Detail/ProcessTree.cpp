#include <map>
#include <optional>
#include <set>
#include <signal.h>

#include <PlatformKit/Detail/ProcessTree.hpp>
#include <PlatformKit/ProcFs.hpp>

namespace corvane::Detail::ProcessTree {
namespace {

using ChildTable = std::map<pid_t, std::vector<pid_t>>;

// Parent -> children in ascending id order, from every process of `procRoot`.
ChildTable readChildTable(const std::string& procRoot) {
  ChildTable children;
  for (const pid_t pid : ProcFs::processIdentifiers(procRoot).valueOr(std::vector<pid_t>{})) {
    // A process gone meanwhile, or unreadable, has no parent to list it under.
    if (const std::optional<pid_t> parent = ProcFs::parentProcessIdentifier(procRoot, pid)) {
      children[*parent].push_back(pid);
    }
  }
  return children;
}

void appendDescendants(const ChildTable& table, pid_t pid, std::set<pid_t>& visited,
                       std::vector<pid_t>& out) {
  const auto entry = table.find(pid);
  if (entry == table.end()) {
    return;
  }
  for (const pid_t child : entry->second) {
    if (!visited.insert(child).second) {
      continue;  // a torn read can show a cycle; never loop
    }
    appendDescendants(table, child, visited, out);
    out.push_back(child);
  }
}

}  // namespace

std::vector<pid_t> descendants(pid_t pid, const std::string& procRoot) {
  const ChildTable table = readChildTable(procRoot);
  std::set<pid_t> visited{pid};
  std::vector<pid_t> out;
  appendDescendants(table, pid, visited, out);
  return out;
}

void signalDescendants(pid_t pid, int signal, const std::string& procRoot) {
  for (const pid_t descendant : descendants(pid, procRoot)) {
    ::kill(descendant, signal);
  }
}

}  // namespace corvane::Detail::ProcessTree
