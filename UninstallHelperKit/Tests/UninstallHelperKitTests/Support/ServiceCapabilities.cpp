/*
 * Reads capability names from the service unit template and confines the calling process to them.
 * Names become bits of one 64-bit mask, which first decides what leaves the bounding set and then
 * fills the process's own sets. The change cannot be undone and applies to the calling thread, so
 * it belongs in a child process about to run the daemon.
 */
#include "ServiceCapabilities.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <utility>

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

namespace corvane::testing {
namespace {

// The `#` takes the argument's spelling before macro expansion while the second use expands to the
// number, so CAP_CHOWN becomes {"CAP_CHOWN", 0}.
#define CORVANE_CAPABILITY(name) \
  { #name, name }

// Every capability systemd's unit files may name, by its number.
const std::pair<const char*, int> capabilityNumbers[] = {
    CORVANE_CAPABILITY(CAP_CHOWN),
    CORVANE_CAPABILITY(CAP_DAC_OVERRIDE),
    CORVANE_CAPABILITY(CAP_DAC_READ_SEARCH),
    CORVANE_CAPABILITY(CAP_FOWNER),
    CORVANE_CAPABILITY(CAP_FSETID),
    CORVANE_CAPABILITY(CAP_KILL),
    CORVANE_CAPABILITY(CAP_SETGID),
    CORVANE_CAPABILITY(CAP_SETUID),
    CORVANE_CAPABILITY(CAP_SETPCAP),
    CORVANE_CAPABILITY(CAP_LINUX_IMMUTABLE),
    CORVANE_CAPABILITY(CAP_NET_BIND_SERVICE),
    CORVANE_CAPABILITY(CAP_NET_BROADCAST),
    CORVANE_CAPABILITY(CAP_NET_ADMIN),
    CORVANE_CAPABILITY(CAP_NET_RAW),
    CORVANE_CAPABILITY(CAP_IPC_LOCK),
    CORVANE_CAPABILITY(CAP_IPC_OWNER),
    CORVANE_CAPABILITY(CAP_SYS_MODULE),
    CORVANE_CAPABILITY(CAP_SYS_RAWIO),
    CORVANE_CAPABILITY(CAP_SYS_CHROOT),
    CORVANE_CAPABILITY(CAP_SYS_PTRACE),
    CORVANE_CAPABILITY(CAP_SYS_PACCT),
    CORVANE_CAPABILITY(CAP_SYS_ADMIN),
    CORVANE_CAPABILITY(CAP_SYS_BOOT),
    CORVANE_CAPABILITY(CAP_SYS_NICE),
    CORVANE_CAPABILITY(CAP_SYS_RESOURCE),
    CORVANE_CAPABILITY(CAP_SYS_TIME),
    CORVANE_CAPABILITY(CAP_SYS_TTY_CONFIG),
    CORVANE_CAPABILITY(CAP_MKNOD),
    CORVANE_CAPABILITY(CAP_LEASE),
    CORVANE_CAPABILITY(CAP_AUDIT_WRITE),
    CORVANE_CAPABILITY(CAP_AUDIT_CONTROL),
    CORVANE_CAPABILITY(CAP_SETFCAP),
    CORVANE_CAPABILITY(CAP_MAC_OVERRIDE),
    CORVANE_CAPABILITY(CAP_MAC_ADMIN),
    CORVANE_CAPABILITY(CAP_SYSLOG),
    CORVANE_CAPABILITY(CAP_WAKE_ALARM),
    CORVANE_CAPABILITY(CAP_BLOCK_SUSPEND),
    CORVANE_CAPABILITY(CAP_AUDIT_READ),
    CORVANE_CAPABILITY(CAP_PERFMON),
    CORVANE_CAPABILITY(CAP_BPF),
    CORVANE_CAPABILITY(CAP_CHECKPOINT_RESTORE),
};

#undef CORVANE_CAPABILITY

}  // namespace

std::vector<std::string> serviceCapabilities() {
  // A template that cannot be opened yields no lines, and so the same empty list as one without
  // the key.
  std::ifstream unit(CORVANE_UNINSTALL_HELPER_SERVICE_TEMPLATE);
  constexpr std::string_view key = "CapabilityBoundingSet=";
  std::vector<std::string> names;
  for (std::string line; std::getline(unit, line);) {
    // The key must start the line, so commented or indented lines are passed over.
    // "CapabilityBoundingSet=CAP_CHOWN CAP_FOWNER" adds two names, and further such lines add to
    // the same list.
    if (line.starts_with(key)) {
      std::istringstream words(line.substr(key.size()));
      for (std::string name; words >> name;) {
        names.push_back(name);
      }
    }
  }
  return names;
}

std::string keepOnlyCapabilities(const std::vector<std::string>& names) {
  std::uint64_t kept = 0;
  for (const std::string& name : names) {
    const auto* found = std::find_if(std::begin(capabilityNumbers), std::end(capabilityNumbers),
                                     [&](const auto& entry) { return name == entry.first; });
    // All names are resolved before anything is dropped, so an unknown one leaves the process
    // unchanged.
    if (found == std::end(capabilityNumbers)) {
      return "an unknown capability " + name;
    }
    // The one must be 64 bits wide before the shift, since some numbers exceed 31.
    kept |= std::uint64_t{1} << found->second;
  }
  // The bounding set goes first because dropping from it needs CAP_SETPCAP, which the capset below
  // may take away. It also has to shrink for the limit to last: when root executes a program, its
  // permitted set is refilled from the bounding set.
  for (int number = 0; number < 64; ++number) {
    // Numbers beyond the kernel's last capability are refused with EINVAL and hold nothing.
    if ((kept & (std::uint64_t{1} << number)) == 0 &&
        ::prctl(PR_CAPBSET_DROP, number, 0, 0, 0) != 0 && errno != EINVAL) {
      return "cannot drop capability " + std::to_string(number) + " from the bounding set";
    }
  }
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct sets[2] = {};
  for (int word = 0; word < 2; ++word) {
    // The kernel takes the mask as two 32-bit words: capability 40 is bit 8 of the second.
    const auto bits = static_cast<std::uint32_t>(kept >> (32 * word));
    // The order is effective, permitted, inheritable; nothing is left inheritable.
    sets[word] = {bits, bits, 0};
  }
  return ::syscall(SYS_capset, &header, sets) == 0 ? "" : "cannot set the capabilities";
}

}  // namespace corvane::testing
