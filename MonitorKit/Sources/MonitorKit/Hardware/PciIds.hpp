// Names of PCI devices from the pci.ids database (Debian package "pci.ids", installed at
// /usr/share/misc/pci.ids). The path is a parameter, so tests use a small fixture file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::PciIds {

inline constexpr std::string_view machineDatabasePath = "/usr/share/misc/pci.ids";

// The database text at `path`; nothing when it is missing, not a regular file or implausibly
// large.
[[nodiscard]] std::optional<std::string> readDatabase(std::string_view path);

// The name the database gives device `device` of vendor `vendor` ("TigerLake-LP GT2 [Iris Xe
// Graphics]"), with invalid UTF-8 repaired; nothing when it lists no such device.
[[nodiscard]] std::optional<std::string> deviceName(std::string_view database, std::uint16_t vendor,
                                                    std::uint16_t device);

// The name a user knows a device by: the bracketed last part of a database name that ends in
// one ("Iris Xe Graphics"), else the whole name.
[[nodiscard]] std::string marketingName(std::string_view name);

}  // namespace corvane::PciIds
