// A small program that the live process tests start, copy into fixture bundles and signal: the
// test needs a real executable (a script would show its interpreter in /proc/<pid>/exe).
//
//   --ignore-term     ignore SIGTERM, as an application that refuses to quit
//   --spin            keep one processor busy
//   --allocate=MiB    keep that much private memory resident
//
// Prints "ready" once set up, then answers commands read line by line from standard input:
// "write PATH" writes 4 MiB to PATH and flushes it to disk, then prints "written". At the end of
// the input it waits until it is signalled.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t mebibyte = 1024 * 1024;

bool writeFile(const std::string& path) {
  const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (file < 0) {
    return false;
  }
  const std::vector<char> block(mebibyte, 'x');
  bool written = true;
  for (int count = 0; count < 4 && written; ++count) {
    written = ::write(file, block.data(), block.size()) == static_cast<ssize_t>(block.size());
  }
  written = written && ::fsync(file) == 0;
  ::close(file);
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  bool spin = false;
  std::size_t allocate = 0;
  for (int index = 1; index < argc; ++index) {
    const std::string argument = argv[index];
    if (argument == "--ignore-term") {
      std::signal(SIGTERM, SIG_IGN);
    } else if (argument == "--spin") {
      spin = true;
    } else if (argument.starts_with("--allocate=")) {
      allocate = std::strtoull(argument.c_str() + 11, nullptr, 10) * mebibyte;
    }
  }
  std::vector<char> memory(allocate);
  for (std::size_t offset = 0; offset < memory.size(); offset += 4096) {
    memory[offset] = 1;
  }
  std::atomic<bool> running = true;
  std::thread spinner;
  if (spin) {
    spinner = std::thread([&running] {
      volatile unsigned long counter = 0;
      while (running.load(std::memory_order_relaxed)) {
        counter = counter + 1;
      }
    });
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::puts("ready");
  char line[4096];
  while (std::fgets(line, sizeof line, stdin) != nullptr) {
    std::string command(line);
    while (!command.empty() && command.back() == '\n') {
      command.pop_back();
    }
    if (command.starts_with("write ")) {
      std::puts(writeFile(command.substr(6)) ? "written" : "failed");
    }
  }
  for (;;) {
    ::pause();
  }
}
