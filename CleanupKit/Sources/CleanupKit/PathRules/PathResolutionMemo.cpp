// The calling thread's memo of resolved paths.
#include <cerrno>

#include <sys/stat.h>

#include <CleanupKit/PathRules/PathResolutionMemo.hpp>

namespace corvane {
namespace {

// The innermost living memo of this thread. Each thread has its own pointer, so scans on different
// threads share no entries through it.
thread_local PathResolutionMemo* threadMemo = nullptr;

}  // namespace

PathResolutionMemo::PathResolutionMemo() : outer_(threadMemo) {
  threadMemo = this;
}

// Puts back the memo that was current at construction, so nested memos must end in reverse order
// and on the thread that created them.
PathResolutionMemo::~PathResolutionMemo() {
  threadMemo = outer_;
}

PathResolutionMemo* PathResolutionMemo::current() {
  return threadMemo;
}

// Searches this memo alone: what an outer memo has already resolved is not consulted.
std::optional<std::string> PathResolutionMemo::find(std::string_view lexical) const {
  return lookup(resolved_, lexical);
}

void PathResolutionMemo::remember(std::string lexical, std::string resolved) {
  resolved_.insert_or_assign(std::move(lexical), std::move(resolved));
}

std::optional<std::optional<std::string>> PathResolutionMemo::findReal(
    std::string_view lexical) const {
  return lookup(real_, lexical);
}

void PathResolutionMemo::rememberReal(std::string lexical, std::optional<std::string> real) {
  real_.insert_or_assign(std::move(lexical), std::move(real));
}

std::optional<PathResolutionMemo::Status> PathResolutionMemo::findStatus(
    std::string_view path) const {
  return lookup(statuses_, path);
}

void PathResolutionMemo::rememberStatus(std::string path, Status status) {
  statuses_.insert_or_assign(std::move(path), status);
}

std::string PathResolutionMemo::preparedKey(std::string_view kind,
                                            std::initializer_list<std::string_view> parts) {
  // Counts one NUL per part, so the key is built in a single allocation: kind "gate" with "/a" and
  // "/b" gives 4 + 3 + 3 = 10.
  std::size_t size = kind.size();
  for (const std::string_view part : parts) {
    size += part.size() + 1;
  }
  std::string key;
  key.reserve(size);
  key += kind;
  for (const std::string_view part : parts) {
    // The separator keeps the parts "/a", "b" from forming the same key as "/ab", "".
    key += '\0';
    key += part;
  }
  return key;
}

PathResolutionMemo::Status PathResolutionMemo::linkStatus(const std::string& path,
                                                          PathResolutionMemo* memo) {
  if (memo != nullptr) {
    if (std::optional<Status> known = memo->findStatus(path)) {
      return *known;
    }
  }
  struct stat status {};
  // lstat describes a link itself, not its target. errno is read only when the call failed,
  // directly after it.
  const Status answer = ::lstat(path.c_str(), &status) == 0
                            ? Status{0, status.st_mode, status.st_uid}
                            : Status{errno, 0, 0};
  // Failures are remembered too, so a path found missing keeps that answer for the memo's
  // lifetime, even if it is created meanwhile.
  if (memo != nullptr) {
    memo->rememberStatus(path, answer);
  }
  return answer;
}

PathResolutionMemo::Status PathResolutionMemo::linkStatus(const std::string& path) {
  return linkStatus(path, current());
}

std::optional<PathResolutionMemo::Walk> PathResolutionMemo::findWalk(
    std::string_view lexical) const {
  return lookup(walks_, lexical);
}

void PathResolutionMemo::rememberWalk(std::string lexical, Walk walk) {
  walks_.insert_or_assign(std::move(lexical), std::move(walk));
}

}  // namespace corvane
