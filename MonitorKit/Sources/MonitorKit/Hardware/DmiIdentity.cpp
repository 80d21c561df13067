/*
 * Reads identity strings that the firmware exposes and filters out those that carry no
 * information. The raw identifier takes the product name as it stands, while the readable name
 * goes through the placeholder filter field by field. The host model builds on that readable name,
 * adding the vendor, and turns to the device tree only when DMI offers no usable name.
 */
#include <algorithm>
#include <array>
#include <cctype>

#include <MonitorKit/Detail/KernelFiles.hpp>
#include <MonitorKit/Hardware/DmiIdentity.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane::DmiIdentity {

std::optional<std::string> modelIdentifier(const SystemRoots& roots) {
  std::optional<std::string> model =
      KernelFiles::trimmedText(roots.sysPath("class/dmi/id/product_name"));
  if (!model) {
    model = KernelFiles::trimmedText(roots.sysPath("firmware/devicetree/base/model"));
  }
  if (!model) {
    return std::nullopt;
  }
  return KernelFiles::displayText(*model);
}

bool isPlaceholder(std::string_view text) {
  static constexpr std::array<std::string_view, 14> placeholders = {
      "to be filled by o.e.m.",
      "default string",
      "system product name",
      "system version",
      "not applicable",
      "not specified",
      "none",
      "unknown",
      "n/a",
      "oem",
      "o.e.m.",
      "type1productconfigid",
      "system name",
      "product name",
  };
  const std::string lowered = Text::lowercased(Text::trimmingWhitespaceAndNewlines(text));
  // Text without a letter, such as "1.0", "0123456789" or an empty string, counts as a placeholder
  // too. The cast matters because std::isalpha is undefined for negative char values.
  const bool hasLetter = std::any_of(lowered.begin(), lowered.end(), [](char c) {
    return std::isalpha(static_cast<unsigned char>(c));
  });
  return !hasLetter ||
         std::find(placeholders.begin(), placeholders.end(), lowered) != placeholders.end();
}

std::optional<std::string> machineName(const SystemRoots& roots) {
  for (const char* field : {"product_family", "product_version", "product_name"}) {
    const auto text = KernelFiles::trimmedText(roots.sysPath(std::string("class/dmi/id/") + field));
    // An unusable field moves the search to the next one, so a family of "Default string" still
    // lets the version or product name through.
    if (text && !isPlaceholder(*text) && Text::scalars(*text)) {
      return text;
    }
  }
  return std::nullopt;
}

std::optional<std::string> hostModel(const SystemRoots& roots) {
  if (std::optional<std::string> name = machineName(roots)) {
    const auto vendor = KernelFiles::trimmedText(roots.sysPath("class/dmi/id/sys_vendor"));
    // Comparing in lower case stops a doubled maker: vendor "LENOVO" with name "Lenovo Legion"
    // stays "Lenovo Legion". An unusable vendor leaves the name alone.
    if (!vendor || isPlaceholder(*vendor) || !Text::scalars(*vendor) ||
        Text::lowercased(*name).starts_with(Text::lowercased(*vendor))) {
      return name;
    }
    return *vendor + " " + *name;
  }
  for (const std::string& file :
       {roots.sysPath("firmware/devicetree/base/model"), roots.procPath("device-tree/model")}) {
    const auto model = KernelFiles::trimmedText(file);
    if (model && !isPlaceholder(*model) && Text::scalars(*model)) {
      return model;
    }
  }
  return std::nullopt;
}

}  // namespace corvane::DmiIdentity
