// Where the monitor's readers find the kernel's files. Every reader takes its roots as a value,
// so tests point it at a fixture tree in a temporary folder and never read the real machine.
// Empty roots name no folder (a forgotten field must not fall back to the machine); machine()
// is the only way to the real ones. Readers of later samplers add their roots here (one field
// per top-level folder they read).
#pragma once

#include <string>
#include <string_view>

namespace corvane {

struct SystemRoots {
  std::string proc;
  std::string sys;
  std::string etc;
  std::string run;

  // proc + "/" + relative ("stat", "pressure/memory").
  [[nodiscard]] std::string procPath(std::string_view relative) const;
  // sys + "/" + relative ("devices/system/cpu/online").
  [[nodiscard]] std::string sysPath(std::string_view relative) const;
  // etc + "/" + relative ("resolv.conf").
  [[nodiscard]] std::string etcPath(std::string_view relative) const;
  // run + "/" + relative ("systemd/resolve/resolv.conf").
  [[nodiscard]] std::string runPath(std::string_view relative) const;

  // This machine's "/proc", "/sys", "/etc" and "/run".
  [[nodiscard]] static SystemRoots machine() { return {"/proc", "/sys", "/etc", "/run"}; }
  // base + "/proc", "/sys", "/etc" and "/run": a fixture tree laid out like the machine.
  [[nodiscard]] static SystemRoots under(std::string_view base);

  bool operator==(const SystemRoots&) const = default;
};

}  // namespace corvane
