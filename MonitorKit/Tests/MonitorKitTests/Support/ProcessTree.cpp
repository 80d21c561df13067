/*
 * Turns FixtureProcess records into the text files and links of a /proc folder, and builds an
 * inspector that reads them back. Adding a process clears its old folder first, so the tree shows
 * only the latest record for a pid. The inspector and the writers share one temporary folder,
 * reached through `roots()`.
 */
#include "ProcessTree.hpp"

#include <filesystem>

namespace corvane::testing {

void ProcessTree::add(const FixtureProcess& process) const {
  const std::string base = "proc/" + std::to_string(process.pid) + "/";
  // Clears files the new record may leave out: without this, an `io` or `exe` from an earlier
  // process with the same pid would remain.
  remove(process.pid);
  // Field order is that of Linux's stat record: user and system ticks are fields 14 and 15, the
  // start is field 22. Of the two flag values, only 2129984 contains the kernel thread bit,
  // 0x200000. The default start of 500 ticks, at 100 a second, means 5 seconds after boot.
  folder_.writeFile(base + "stat",
                    std::to_string(process.pid) + " (" + process.command + ") S 1 1 1 0 -1 " +
                        (process.kernelThread ? "2129984" : "4194560") + " 10 0 0 0 " +
                        std::to_string(process.userTicks) + " " +
                        std::to_string(process.systemTicks) + " 0 0 20 0 1 0 " +
                        std::to_string(process.startTicks) + " 1000000 100 18446744073709551615\n");
  const std::string id = std::to_string(process.owner);
  std::string status =
      "Name:\t" + process.command + "\nUid:\t" + id + "\t" + id + "\t" + id + "\t" + id + "\n";
  // Without `anonymousKiB` the shared and swapped amounts are left out too. VmRSS and RssFile are
  // fixed and do not follow the record.
  if (process.anonymousKiB) {
    status += "VmRSS:\t    9999 kB\nRssAnon:\t" + std::to_string(*process.anonymousKiB) +
              " kB\nRssFile:\t   555 kB\nRssShmem:\t" + std::to_string(process.sharedKiB) +
              " kB\nVmSwap:\t" + std::to_string(process.swappedKiB) + " kB\n";
  }
  folder_.writeFile(base + "status", status + "Threads:\t1\n");
  if (process.io) {
    folder_.writeFile(base + "io", "rchar: 1\nwchar: 2\nsyscr: 3\nsyscw: 4\nread_bytes: " +
                                       std::to_string(process.io->first) +
                                       "\nwrite_bytes: " + std::to_string(process.io->second) +
                                       "\ncancelled_write_bytes: 0\n");
  }
  if (process.executable) {
    folder_.makeLink(base + "exe", *process.executable);
  }
  // The terminating NUL is added as a counted string, since appending "\0" would add nothing. An
  // empty argument still gives a one-byte file.
  folder_.writeFile(base + "cmdline", process.firstArgument + std::string(1, '\0'));
}

// A pid that was never added is no error, which lets `add` call this every time; other failures
// are ignored as well.
void ProcessTree::remove(std::int32_t pid) const {
  std::error_code ignored;
  std::filesystem::remove_all(folder_ / ("proc/" + std::to_string(pid)), ignored);
}

std::shared_ptr<const ProcessInspector> ProcessTree::inspector(
    std::vector<std::string> applicationFolders) const {
  // Built from the inside out: desktop entries feed the running applications, which feed the
  // inspector. The last two read the same fixture proc folder.
  auto entries = std::make_shared<DesktopEntryIndex>(std::move(applicationFolders),
                                                     std::vector<std::string>{});
  auto applications = std::make_shared<RunningApplications>(roots().proc, std::move(entries), user,
                                                            std::vector<std::string>{});
  return std::make_shared<ProcessInspector>(roots(), std::move(applications), ticksPerSecond);
}

}  // namespace corvane::testing
