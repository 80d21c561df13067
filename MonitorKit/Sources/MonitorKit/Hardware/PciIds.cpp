/*
 * Finds the name of a PCI device in the text of an ID database. readDatabase supplies the whole
 * text; deviceName seeks the vendor's line in it and reads the lines below until the next vendor
 * begins, and marketingName shortens a name for display. A missing file, vendor or device gives an
 * empty optional, not an error.
 */
#include <array>
#include <cstdio>

#include <MonitorKit/Hardware/PciIds.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/KernelText.hpp>

namespace corvane::PciIds {
namespace {

// The database is about 1.4 MB; a file many times that size is not it.
constexpr std::size_t largestDatabase = 32 * 1024 * 1024;

// Lower case and zero-padded, so 0x2a becomes "002a"; the fifth element holds snprintf's NUL.
std::string hexId(std::uint16_t id) {
  std::array<char, 5> digits{};
  std::snprintf(digits.data(), digits.size(), "%04x", static_cast<unsigned int>(id));
  return std::string(digits.data(), 4);
}

// The name after "ID  " when `line` starts with `id` and two blanks.
std::optional<std::string_view> nameAfter(std::string_view line, std::string_view id) {
  if (!line.starts_with(id) || line.substr(id.size(), 2) != "  ") {
    return std::nullopt;
  }
  return KernelText::trimmed(line.substr(id.size() + 2));
}

}  // namespace

std::optional<std::string> readDatabase(std::string_view path) {
  Result<std::string> text = FileSystem::readRegularFile(path, largestDatabase);
  if (!text) {
    return std::nullopt;
  }
  return std::move(*text);
}

std::optional<std::string> deviceName(std::string_view database, std::uint16_t vendor,
                                      std::uint16_t device) {
  // The leading newline ties the match to the start of a line; the database's first line has none
  // before it, so it is compared separately.
  const std::string vendorLine = "\n" + hexId(vendor) + "  ";
  std::size_t start = database.starts_with(vendorLine.substr(1)) ? 0 : database.find(vendorLine);
  if (start == std::string_view::npos) {
    return std::nullopt;
  }
  start = database.find('\n', start + 1);
  if (start == std::string_view::npos) {
    return std::nullopt;
  }
  // One tab and then the digits: a line indented by two tabs cannot match, and blank or comment
  // lines do not end the vendor's block.
  const std::string deviceId = "\t" + hexId(device);
  std::string_view rest = database.substr(start + 1);
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    if (!line.empty() && line.front() != '\t' && line.front() != '#') {
      break;  // the next vendor
    }
    if (const auto name = nameAfter(line, deviceId)) {
      return KernelText::repairedUtf8(*name);
    }
    if (end == std::string_view::npos) {
      break;
    }
    rest.remove_prefix(end + 1);
  }
  return std::nullopt;
}

std::string marketingName(std::string_view name) {
  const std::size_t open = name.rfind('[');
  if (!name.ends_with(']') || open == std::string_view::npos) {
    return std::string(name);
  }
  // The length leaves out both brackets: for "A [B]" open is 2 and the size 5, so one character
  // from index 3 is taken.
  const std::string_view inside =
      KernelText::trimmed(name.substr(open + 1, name.size() - open - 2));
  return std::string(inside.empty() ? name : inside);
}

}  // namespace corvane::PciIds
