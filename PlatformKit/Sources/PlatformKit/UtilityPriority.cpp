/*
 * Changes the nice value of the calling thread alone, by passing its kernel thread id where a
 * process id is expected.
 */
#include <algorithm>
#include <cerrno>
#include <unistd.h>

#include <sys/resource.h>

#include <PlatformKit/UtilityPriority.hpp>

namespace corvane {
namespace {

constexpr int utilityNiceIncrement = 5;
constexpr int lowestPriorityNice = 19;

}  // namespace

void lowerCurrentThreadPriority() {
  const auto thread = static_cast<id_t>(::gettid());
  // -1 is a valid nice value, so only errno, cleared beforehand, tells a failed getpriority from a
  // result.
  errno = 0;
  const int current = ::getpriority(PRIO_PROCESS, thread);
  if (errno == 0) {
    static_cast<void>(::setpriority(PRIO_PROCESS, thread,
                                    std::min(current + utilityNiceIncrement, lowestPriorityNice)));
  }
}

}  // namespace corvane
