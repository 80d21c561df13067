/*
 * Reads per-process records, preferring a descriptor already held over a new open. A read takes
 * the shared descriptor from the table under the lock, does its I/O without the lock, and on
 * failure drops that entry and opens the path again. A successful open joins the table while the
 * budget allows. The budget is fixed at construction, and zero turns the table off. Callers need
 * to pass fresh listings to keepOnly, or descriptors of ended processes can use up the budget.
 */
#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

#include <linux/magic.h>
#include <sys/resource.h>
#include <sys/vfs.h>

#include <MonitorKit/Detail/KernelFiles.hpp>
#include <MonitorKit/Processes/ProcessFiles.hpp>

namespace corvane {
namespace {

constexpr std::size_t largestBudget = 4096;

bool isProcFs(const std::string& root) {
  struct statfs facts {};
  // The type of the mounted filesystem decides, not the path, so a procfs mounted elsewhere counts
  // too.
  return !root.empty() && ::statfs(root.c_str(), &facts) == 0 && facts.f_type == PROC_SUPER_MAGIC;
}

std::size_t descriptorBudget(const std::string& procRoot) {
  if (!isProcFs(procRoot)) {
    return 0;
  }
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
    return largestBudget;
  }
  // A soft limit of 1024 gives 256, and one of 1048576 gives the cap of 4096. A limit below 4
  // gives 0, which means reading by path.
  return std::min<std::size_t>(limit.rlim_cur / 4, largestBudget);
}

// The whole file from offset 0; nothing when a read fails or gives nothing (a process that is
// gone reads as an error, never as an empty record). A procfs file hands out its record in one
// read when the buffer holds it, so a short read is the end.
std::optional<std::string> readWhole(int descriptor) {
  std::string text;
  std::array<char, 4096> buffer{};
  for (;;) {
    // pread leaves the descriptor's own position alone, so threads sharing one descriptor do not
    // disturb each other.
    const ssize_t count =
        ::pread(descriptor, buffer.data(), buffer.size(), static_cast<off_t>(text.size()));
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count < 0) {
      return std::nullopt;
    }
    text.append(buffer.data(), static_cast<std::size_t>(count));
    // A record of exactly 4096 bytes fills the buffer, so another read follows at offset 4096,
    // returns 0 and ends the loop.
    if (static_cast<std::size_t>(count) < buffer.size()) {
      break;
    }
  }
  if (text.empty()) {
    return std::nullopt;
  }
  return text;
}

}  // namespace

// Members are initialised in declaration order, so procRoot_ is filled before the budget is worked
// out from it. The parameter has been moved from by then.
ProcessFiles::ProcessFiles(std::string procRoot)
    : procRoot_(std::move(procRoot)), budget_(descriptorBudget(procRoot_)) {}

std::optional<std::string> ProcessFiles::read(std::int32_t pid, ProcessFile file) {
  const Key key{pid, file};
  if (budget_ == 0) {
    return KernelFiles::text(path(key));
  }
  if (const std::shared_ptr<const UniqueFd> descriptor = kept(key)) {
    if (std::optional<std::string> text = readWhole(descriptor->get())) {
      return text;
    }
    // Gone; the pid may belong to a new process by now, which a fresh open finds.
    forget(key, descriptor);
  }
  return openAndRead(key);
}

std::string ProcessFiles::path(const Key& key) const {
  // The enumerator's value is the index, so the names must stay in the order of ProcessFile.
  constexpr std::array<std::string_view, 3> names = {"/stat", "/status", "/io"};
  return procRoot_ + "/" + std::to_string(key.pid) +
         std::string(names.at(static_cast<std::size_t>(key.file)));
}

std::optional<std::string> ProcessFiles::openAndRead(const Key& key) {
  const std::string file = path(key);
  auto descriptor =
      std::make_shared<const UniqueFd>(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (!*descriptor) {
    return std::nullopt;
  }
  std::optional<std::string> text = readWhole(descriptor->get());
  if (text) {
    const std::lock_guard guard(lock_);
    // With the table full, the text is still returned and the descriptor closes on return. When
    // two threads opened the same key, the later one replaces the earlier.
    if (descriptors_.size() < budget_) {
      descriptors_.insert_or_assign(key, std::move(descriptor));
    }
  }
  return text;
}

void ProcessFiles::keepOnly(const std::vector<std::int32_t>& pids) {
  std::vector<std::shared_ptr<const UniqueFd>> closing;
  {
    const std::lock_guard guard(lock_);
    for (auto entry = descriptors_.begin(); entry != descriptors_.end();) {
      // Relies on ascending pids. An unsorted list could drop descriptors of live processes, which
      // would then be opened again.
      if (std::binary_search(pids.begin(), pids.end(), entry->first.pid)) {
        ++entry;
      } else {
        closing.push_back(std::move(entry->second));
        entry = descriptors_.erase(entry);
      }
    }
  }
  // Closed here, outside the lock.
}

std::size_t ProcessFiles::keptDescriptors() const {
  const std::lock_guard guard(lock_);
  return descriptors_.size();
}

std::shared_ptr<const UniqueFd> ProcessFiles::kept(const Key& key) const {
  const std::lock_guard guard(lock_);
  const auto found = descriptors_.find(key);
  return found == descriptors_.end() ? nullptr : found->second;
}

void ProcessFiles::forget(const Key& key, const std::shared_ptr<const UniqueFd>& descriptor) {
  const std::lock_guard guard(lock_);
  // Another thread may have reopened this key already. Comparing the pointers removes only the
  // descriptor that failed and leaves a newer one in place.
  if (const auto found = descriptors_.find(key);
      found != descriptors_.end() && found->second == descriptor) {
    descriptors_.erase(found);
  }
}

}  // namespace corvane
