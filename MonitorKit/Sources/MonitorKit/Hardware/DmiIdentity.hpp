// What the firmware says this machine is: the DMI table of sys/class/dmi/id on PCs, the device
// tree's model on boards without one. Plain sysfs reads, cheap enough for any thread; every call
// reads afresh.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <MonitorKit/Sampling/SystemRoots.hpp>

namespace corvane::DmiIdentity {

// The machine's model identifier: DMI product_name, else the device tree's model, up to its first
// NUL, with invalid UTF-8 replaced by U+FFFD; nothing when both are missing or empty.
[[nodiscard]] std::optional<std::string> modelIdentifier(const SystemRoots& roots);

// The first of DMI product_family, product_version and product_name that names something (not
// empty, not a placeholder such as "To be filled by O.E.M." or "System Product Name", and holding
// a letter); nothing when none does.
[[nodiscard]] std::optional<std::string> machineName(const SystemRoots& roots);

// The machine as its firmware names it: `machineName` with the maker (DMI sys_vendor, when it
// names one) before it unless it begins with the maker already ("LENOVO ThinkPad X1 Carbon
// Gen 9"); else the device tree's model ("Raspberry Pi 4 Model B Rev 1.4"); nothing when neither
// says anything.
[[nodiscard]] std::optional<std::string> hostModel(const SystemRoots& roots);

// A DMI text that says nothing about the machine.
[[nodiscard]] bool isPlaceholder(std::string_view text);

}  // namespace corvane::DmiIdentity
