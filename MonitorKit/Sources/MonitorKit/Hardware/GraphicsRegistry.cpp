/*
 * Builds the graphics registry from the DRM cards in sysfs. Cards are first read into a private
 * record, dropping those bound to drivers that are not real GPUs; the PCI name database is then
 * loaded if a card needs it, and the records are turned into accelerator and display entries. The
 * sampler later joins the two lists through the identifiers, so the formats written here must
 * agree with the ones it parses.
 */
#include <algorithm>
#include <array>
#include <cstdio>

#include <MonitorKit/Detail/KernelFiles.hpp>
#include <MonitorKit/Hardware/GraphicsRegistry.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/KernelText.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane {
namespace {

struct Card {
  std::string driver;
  std::optional<std::uint16_t> vendor;
  std::optional<std::uint16_t> device;
  std::optional<std::int64_t> busyPercent;
};

// An empty driver name passes, so a card whose driver link cannot be read still counts as a GPU.
bool isGraphicsProcessor(std::string_view driver) {
  static constexpr std::array<std::string_view, 5> notProcessors = {
      "simple-framebuffer", "simpledrm", "ofdrm", "vkms", "vgem"};
  return std::find(notProcessors.begin(), notProcessors.end(), driver) == notProcessors.end();
}

std::optional<std::uint16_t> pciId(const std::string& path) {
  const std::optional<std::string> text = KernelFiles::trimmedText(path);
  const std::optional<std::uint64_t> id =
      text ? KernelText::hexadecimalNumber(*text) : std::nullopt;
  // PCI identifiers are 16 bits wide; a larger number is treated as absent because the cast below
  // would silently cut it.
  if (!id || *id > 0xFFFF) {
    return std::nullopt;
  }
  return static_cast<std::uint16_t>(*id);
}

std::string littleEndianBytes(std::uint16_t id) {
  return {static_cast<char>(id & 0xFF), static_cast<char>(id >> 8)};
}

// The sampler searches this text for "agx", "amd" and "intel". A driver returned unchanged without
// any of them, such as "nouveau", gets a numbered name there if no display names it.
std::string classText(const std::string& driver) {
  if (driver == "i915" || driver == "xe") {
    return "Intel " + driver;
  }
  if (driver == "radeon") {
    return "AMD " + driver;
  }
  if (driver == "asahi") {
    return "Apple AGX " + driver;
  }
  return driver;
}

std::string matchText(std::uint16_t vendor, std::uint16_t device) {
  // Two characters for "0x", eight digits and the NUL. Device 0x3E9B with vendor 0x8086 gives
  // "0x3e9b8086", which contains the sampler's token for the same pair.
  std::array<char, 11> text{};
  std::snprintf(text.data(), text.size(), "0x%04x%04x", static_cast<unsigned int>(device),
                static_cast<unsigned int>(vendor));
  return std::string(text.data(), 10);
}

std::optional<Card> readCard(const std::string& folder) {
  const std::string device = folder + "/device";
  Card card;
  if (const std::optional<std::string> driver =
          FileSystem::destinationOfSymbolicLink(device + "/driver")) {
    // The link points to the driver's folder, whose last component is the driver name.
    card.driver = Path::lastComponent(*driver);
  }
  if (!isGraphicsProcessor(card.driver)) {
    return std::nullopt;
  }
  card.vendor = pciId(device + "/vendor");
  card.device = pciId(device + "/device");
  card.busyPercent = KernelFiles::integer(device + "/gpu_busy_percent");
  return card;
}

}  // namespace

GraphicsRegistry GraphicsRegistry::read(const SystemRoots& roots, std::string_view pciIdsPath) {
  const std::string folder = roots.sysPath("class/drm");
  std::vector<Card> cards;
  for (const KernelFiles::NumberedName& entry : KernelFiles::numberedNames(folder, "card")) {
    if (std::optional<Card> card = readCard(folder + "/" + entry.name)) {
      cards.push_back(std::move(*card));
    }
  }
  // The database is keyed by vendor and device, so reading it is pointless unless some card has
  // both.
  const bool anyOnPci = std::any_of(cards.begin(), cards.end(),
                                    [](const Card& card) { return card.vendor && card.device; });
  const std::optional<std::string> database =
      anyOnPci ? PciIds::readDatabase(pciIdsPath) : std::nullopt;

  GraphicsRegistry registry;
  for (const Card& card : cards) {
    AcceleratorEntry accelerator;
    // The map must exist even when it stays empty: the sampler skips accelerators without
    // statistics, and a card with no busy figure would vanish from the list.
    accelerator.performanceStatistics.emplace();
    if (card.busyPercent) {
      accelerator.performanceStatistics->emplace("Device Utilization %", *card.busyPercent);
    }
    if (!card.driver.empty()) {
      accelerator.ioClass = classText(card.driver);
    }
    if (card.vendor && card.device) {
      accelerator.pciMatch = matchText(*card.vendor, *card.device);
      const std::optional<std::string> name =
          database ? PciIds::deviceName(*database, *card.vendor, *card.device) : std::nullopt;
      // A missing name becomes an empty string rather than an absent model, since the sampler
      // drops entries without a model and would lose the vendor with them.
      registry.displays.push_back({name ? PciIds::marketingName(*name) : std::string(),
                                   littleEndianBytes(*card.vendor),
                                   littleEndianBytes(*card.device)});
    }
    registry.accelerators.push_back(std::move(accelerator));
  }
  return registry;
}

}  // namespace corvane
