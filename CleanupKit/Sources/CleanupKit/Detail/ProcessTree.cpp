/*
 * Finds the processes below a given one by reading the stat text of each numeric proc entry into a
 * parent-to-children table and walking that table depth first. The table is built anew for each
 * call, one process at a time, so it need not show a single moment. Signalling uses the same walk,
 * so in that table's order children are signalled before their parents.
 */
#include <algorithm>
#include <charconv>
#include <dirent.h>
#include <map>
#include <memory>
#include <set>
#include <signal.h>

#include <CleanupKit/Detail/ProcessTree.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane::Detail::ProcessTree {
namespace {

using ChildTable = std::map<pid_t, std::vector<pid_t>>;

// The next space-separated field of `rest`, which then starts after it; empty at the end.
std::string_view nextField(std::string_view& rest) {
  const std::size_t start = rest.find_first_not_of(' ');
  if (start == std::string_view::npos) {
    rest = {};
    return {};
  }
  rest.remove_prefix(start);
  const std::size_t end = std::min(rest.find(' '), rest.size());
  const std::string_view field = rest.substr(0, end);
  rest.remove_prefix(end);
  return field;
}

std::optional<pid_t> parsePid(std::string_view text) {
  pid_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be a number above zero, so "12a", "-5" and "0" are refused.
  if (error != std::errc() || end != text.data() + text.size() || value <= 0) {
    return std::nullopt;
  }
  return value;
}

// Parent -> children in ascending id order, from every numeric entry of `procRoot`.
ChildTable readChildTable(const std::string& procRoot) {
  ChildTable children;
  const std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(procRoot.c_str()), ::closedir);
  // A folder that cannot be opened gives an empty table, which callers see as no descendants.
  if (!folder) {
    return children;
  }
  std::vector<pid_t> processes;
  while (const dirent* entry = ::readdir(folder.get())) {
    if (const std::optional<pid_t> pid = parsePid(entry->d_name)) {
      processes.push_back(*pid);
    }
  }
  std::sort(processes.begin(), processes.end());
  for (const pid_t pid : processes) {
    const Result<std::string> stat = FileSystem::readFile(
        Path::appendingComponent(Path::appendingComponent(procRoot, std::to_string(pid)), "stat"));
    if (!stat) {
      continue;  // gone meanwhile, or unreadable
    }
    if (const std::optional<pid_t> parent = parseParentPid(*stat)) {
      children[*parent].push_back(pid);
    }
  }
  return children;
}

// Appends each child after its own descendants: with 10 -> 11, 12 and 11 -> 13, a start at 10
// gives 13, 11, 12.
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

std::optional<pid_t> parseParentPid(std::string_view stat) {
  // The command name stands in parentheses and may itself hold spaces or ")", so the last one ends
  // it: "7 (a) b) S 3" leaves " S 3", and the parent is 3.
  const std::size_t close = stat.rfind(')');
  if (close == std::string_view::npos) {
    return std::nullopt;
  }
  std::string_view rest = stat.substr(close + 1);  // " <state> <ppid> ..."
  nextField(rest);
  const std::string_view parent = nextField(rest);
  pid_t value = 0;
  const auto [end, error] = std::from_chars(parent.data(), parent.data() + parent.size(), value);
  // Zero is accepted here, unlike in parsePid, because the kernel reports parent 0 for a process
  // without one.
  if (parent.empty() || error != std::errc() || end != parent.data() + parent.size() || value < 0) {
    return std::nullopt;
  }
  return value;
}

std::vector<pid_t> descendants(pid_t pid, const std::string& procRoot) {
  const ChildTable table = readChildTable(procRoot);
  // The start counts as visited, so it is never in the result, even if the table shows a cycle
  // back to it.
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
