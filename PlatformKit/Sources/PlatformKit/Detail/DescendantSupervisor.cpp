#include <cerrno>
#include <csignal>
#include <cstddef>
#include <ctime>
#include <fcntl.h>
#include <initializer_list>
#include <poll.h>
#include <unistd.h>

#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <PlatformKit/Detail/DescendantSupervisor.hpp>

namespace corvane::Detail::DescendantSupervisor {
namespace {

// Everything below runs after a fork: system calls and the stack only, no allocation.

constexpr int cleanupRounds = 300;
constexpr long cleanupRoundNanoseconds = 10'000'000;

void writeRecord(int descriptor, Record::Kind kind, std::int32_t value, std::int32_t status = 0) {
  const Record record{kind, value, status};
  while (::write(descriptor, &record, sizeof record) < 0 && errno == EINTR) {
  }
}

void pause(long nanoseconds) {
  timespec wait{0, nanoseconds};
  while (::nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}

// Closes every descriptor from 3 up except the `count` ones in `keep`.
void closeAllExcept(const int* keep, int count) {
  int sorted[4] = {-1, -1, -1, -1};
  for (int index = 0; index < count; ++index) {
    int value = keep[index];
    int position = index;
    while (position > 0 && sorted[position - 1] > value) {
      sorted[position] = sorted[position - 1];
      --position;
    }
    sorted[position] = value;
  }
  unsigned int from = 3;
  for (int index = 0; index < count; ++index) {
    if (sorted[index] < static_cast<int>(from)) {
      continue;
    }
    const auto kept = static_cast<unsigned int>(sorted[index]);
    if (kept > from && ::syscall(SYS_close_range, from, kept - 1, 0) != 0) {
      for (unsigned int descriptor = from; descriptor < kept; ++descriptor) {
        ::close(static_cast<int>(descriptor));
      }
    }
    from = kept + 1;
  }
  if (::syscall(SYS_close_range, from, ~0U, 0) != 0) {
    for (unsigned int descriptor = from; descriptor < 65536; ++descriptor) {
      ::close(static_cast<int>(descriptor));
    }
  }
}

// The decimal number at the start of `text` (up to `end`), or -1.
long leadingNumber(const char* text, const char* end) {
  long value = -1;
  for (; text < end && *text >= '0' && *text <= '9'; ++text) {
    value = (value < 0 ? 0 : value * 10) + (*text - '0');
  }
  return value;
}

// The parent of `pid` from its stat line, or -1.
pid_t parentOf(const char* statPath) {
  const int file = ::open(statPath, O_RDONLY | O_CLOEXEC);
  if (file < 0) {
    return -1;
  }
  char line[512];
  const ssize_t length = ::read(file, line, sizeof line);
  ::close(file);
  if (length <= 0) {
    return -1;
  }
  // "pid (name) state ppid ...": the name may hold anything, so look from the last ")".
  const char* close = nullptr;
  for (const char* at = line; at < line + length; ++at) {
    if (*at == ')') {
      close = at;
    }
  }
  if (close == nullptr || close + 4 >= line + length) {
    return -1;
  }
  return static_cast<pid_t>(leadingNumber(close + 4, line + length));
}

// Calls `visit` with the process id of every child of this (single-threaded) process: from its
// children list where the kernel keeps one, else from every process's parent under /proc.
template <typename Visit>
void forEachChild(Visit visit) {
  int list = ::open("/proc/thread-self/children", O_RDONLY | O_CLOEXEC);
  if (list >= 0) {
    char buffer[4096];
    long number = -1;
    for (;;) {
      const ssize_t length = ::read(list, buffer, sizeof buffer);
      if (length < 0 && errno == EINTR) {
        continue;
      }
      if (length <= 0) {
        break;
      }
      for (ssize_t index = 0; index < length; ++index) {
        const char character = buffer[index];
        if (character >= '0' && character <= '9') {
          number = (number < 0 ? 0 : number * 10) + (character - '0');
        } else if (number >= 0) {
          visit(static_cast<pid_t>(number));
          number = -1;
        }
      }
    }
    if (number >= 0) {
      visit(static_cast<pid_t>(number));
    }
    ::close(list);
    return;
  }
  const int processes = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (processes < 0) {
    return;
  }
  const pid_t self = ::getpid();
  alignas(8) char entries[4096];
  for (;;) {
    const long length = ::syscall(SYS_getdents64, processes, entries, sizeof entries);
    if (length <= 0) {
      break;
    }
    for (long offset = 0; offset < length;) {
      // struct linux_dirent64: inode (8), offset (8), record length (2), type (1), name.
      const char* entry = entries + offset;
      unsigned short recordLength = 0;
      __builtin_memcpy(&recordLength, entry + 16, sizeof recordLength);
      const char* name = entry + 19;
      const long pid = leadingNumber(name, entries + offset + recordLength);
      if (pid > 0 && name[0] != '0') {
        char path[64] = "/proc/";
        char digits[24];
        int count = 0;
        for (long rest = pid; rest > 0; rest /= 10) {
          digits[count++] = static_cast<char>('0' + rest % 10);
        }
        int at = 6;
        while (count > 0) {
          path[at++] = digits[--count];
        }
        const char suffix[] = "/stat";
        for (const char character : suffix) {
          path[at++] = character;
        }
        if (parentOf(path) == self) {
          visit(static_cast<pid_t>(pid));
        }
      }
      offset += recordLength;
    }
  }
  ::close(processes);
}

bool programHasEnded(pid_t program) {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(program), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == program;
}

// Reports the program's end once, without reaping it, and reaps every other child that ended.
void collectEnded(pid_t program, int status, bool& reported) {
  if (!reported) {
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(program), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == program) {
      writeRecord(status, Record::exited, info.si_code, info.si_status);
      reported = true;
    }
  }
  forEachChild([program](pid_t child) {
    if (child != program) {
      ::waitpid(child, nullptr, WNOHANG);
    }
  });
}

void signalEveryone(pid_t program, bool group, int signalNumber) {
  if (group) {
    ::kill(-program, signalNumber);
  }
  forEachChild([signalNumber](pid_t child) { ::kill(child, signalNumber); });
}

// Kills every process below this one, round after round as killed parents hand their children
// over, until none is left or the rounds run out; then reaps the program.
[[noreturn]] void endEverything(pid_t program, bool group) {
  if (group) {
    ::kill(-program, SIGKILL);
  }
  ::kill(program, SIGKILL);
  for (int round = 0; round < cleanupRounds; ++round) {
    int left = 0;
    forEachChild([&](pid_t child) {
      if (child == program) {
        return;
      }
      ::kill(child, SIGKILL);
      if (::waitpid(child, nullptr, WNOHANG) != child) {
        ++left;
      }
    });
    if (left == 0 && programHasEnded(program)) {
      break;
    }
    pause(cleanupRoundNanoseconds);
  }
  ::waitpid(program, nullptr, WNOHANG);
  ::_exit(0);
}

// The program's side between the fork and exec.
[[noreturn]] void startProgram(const Launch& launch, int execReport) {
  if (launch.newProcessGroup) {
    ::setpgid(0, 0);  // where that is refused the starter finds the group not owned
  }
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
    ::sigaction(signalNumber, &standard, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  int failure = 0;
  if (!launch.inheritStandardInput) {
    const int empty = ::open("/dev/null", O_RDONLY);
    if (empty < 0 || (empty != STDIN_FILENO && ::dup2(empty, STDIN_FILENO) < 0)) {
      failure = errno;
    }
  }
  if (failure == 0 && (::dup2(launch.outputDescriptor, STDOUT_FILENO) < 0 ||
                       ::dup2(launch.errorDescriptor, STDERR_FILENO) < 0)) {
    failure = errno;
  }
  if (failure == 0 && launch.currentDirectory != nullptr && ::chdir(launch.currentDirectory) != 0) {
    failure = errno;
  }
  if (failure == 0) {
    closeAllExcept(&execReport, 1);
    ::execve(launch.path, launch.arguments, launch.environment);
    failure = errno;
  }
  while (::write(execReport, &failure, sizeof failure) < 0 && errno == EINTR) {
  }
  ::_exit(127);
}

}  // namespace

void run(const Launch& launch) {
  // Only the control pipe, the status pipe and the program's output pipes are kept; signals
  // meant for the starter (a terminal's interrupt, a hang-up) do not end the supervisor early.
  const int keep[] = {launch.controlDescriptor, launch.statusDescriptor, launch.outputDescriptor,
                      launch.errorDescriptor};
  closeAllExcept(keep, 4);
  sigset_t all;
  sigfillset(&all);
  ::sigprocmask(SIG_SETMASK, &all, nullptr);
  ::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);

  int execPipe[2] = {-1, -1};
  if (::pipe2(execPipe, O_CLOEXEC) != 0) {
    writeRecord(launch.statusDescriptor, Record::failed, errno);
    ::_exit(0);
  }
  const pid_t program = ::fork();
  if (program == 0) {
    ::close(execPipe[0]);
    ::close(launch.controlDescriptor);
    ::close(launch.statusDescriptor);
    startProgram(launch, execPipe[1]);
  }
  const int forkError = errno;
  ::close(execPipe[1]);
  // The output pipes belong to the program's tree alone, so their end means its writers are gone.
  for (const int descriptor : {launch.outputDescriptor, launch.errorDescriptor}) {
    if (descriptor > STDERR_FILENO) {
      ::close(descriptor);
    }
  }
  if (program < 0) {
    writeRecord(launch.statusDescriptor, Record::failed, forkError);
    ::_exit(0);
  }
  int execError = 0;
  ssize_t reported = 0;
  while ((reported = ::read(execPipe[0], &execError, sizeof execError)) < 0 && errno == EINTR) {
  }
  ::close(execPipe[0]);
  if (reported == sizeof execError) {
    ::waitpid(program, nullptr, 0);
    writeRecord(launch.statusDescriptor, Record::failed, execError);
    ::_exit(0);
  }
  writeRecord(launch.statusDescriptor, Record::started, program);

  sigset_t childEnded;
  sigemptyset(&childEnded);
  sigaddset(&childEnded, SIGCHLD);
  const int childSignals = ::signalfd(-1, &childEnded, SFD_CLOEXEC | SFD_NONBLOCK);
  bool programReported = false;
  for (;;) {
    collectEnded(program, launch.statusDescriptor, programReported);
    pollfd watched[] = {{launch.controlDescriptor, POLLIN, 0}, {childSignals, POLLIN, 0}};
    // Without a signal descriptor, look again now and then.
    const int ready = ::poll(watched, childSignals >= 0 ? 2 : 1, childSignals >= 0 ? -1 : 50);
    if (ready < 0 && errno != EINTR) {
      endEverything(program, launch.newProcessGroup);
    }
    if (childSignals >= 0 && (watched[1].revents & POLLIN) != 0) {
      signalfd_siginfo drained[8];
      while (::read(childSignals, drained, sizeof drained) > 0) {
      }
    }
    if ((watched[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      unsigned char requests[16];
      const ssize_t count = ::read(launch.controlDescriptor, requests, sizeof requests);
      if (count == 0 || (count < 0 && errno != EINTR && errno != EAGAIN)) {
        endEverything(program, launch.newProcessGroup);
      }
      for (ssize_t index = 0; index < count; ++index) {
        signalEveryone(program, launch.newProcessGroup, requests[index]);
      }
    }
  }
}

}  // namespace corvane::Detail::DescendantSupervisor
