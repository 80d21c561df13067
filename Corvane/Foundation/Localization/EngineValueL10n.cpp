/*
 * Picks the string table key for an engine enumeration value and looks up its text. Keys come
 * about in two ways: some are joined from a prefix and the value's raw name, others are whole
 * literals chosen by a switch and marked with textKey. The localized functions pass the chosen key
 * to the given localizer, so a key without a text is shown as the key itself.
 */
#include "Foundation/Localization/EngineValueL10n.hpp"

namespace corvane {

// The raw value becomes part of the key, so changing it in the engine also changes which table
// entry is needed.
std::string tipKey(CleanupRisk risk) {
  return "cleanup.risk." + std::string(rawValue(risk)) + ".tip";
}

std::string localizedTip(CleanupRisk risk, Localizer& localizer) {
  return localizer.string(tipKey(risk));
}

// The views point at string literals and so stay valid for the whole run. With no default label a
// compiler can warn about a new enumerator, and until it gets a case it takes the unknown title.
std::string_view titleKey(CliToolChannel channel) {
  switch (channel) {
    case CliToolChannel::npm:
      return textKey("software.cli.channel.npm");
    case CliToolChannel::brew:
      return textKey("software.cli.channel.brew");
    case CliToolChannel::uv:
      return textKey("software.cli.channel.uv");
    case CliToolChannel::manual:
      return textKey("software.cli.channel.manual");
    case CliToolChannel::unknown:
      break;
  }
  return textKey("software.cli.channel.unknown");
}

std::string localizedTitle(CliToolChannel channel, Localizer& localizer) {
  return localizer.string(titleKey(channel));
}

std::string titleKey(SoftwareSizeTier tier) {
  return "software.tier." + std::string(rawValue(tier));
}

// Built on titleKey so that a tier's title and subtitle keys keep the same stem.
std::string subtitleKey(SoftwareSizeTier tier) {
  return titleKey(tier) + ".sub";
}

std::string localizedTitle(SoftwareSizeTier tier, Localizer& localizer) {
  return localizer.string(titleKey(tier));
}

std::string localizedSubtitle(SoftwareSizeTier tier, Localizer& localizer) {
  return localizer.string(subtitleKey(tier));
}

// Spelled out because several keys differ from the enumerator names, such as prefs for preferences
// and saved for savedState; they cannot be joined from the names.
std::string_view titleKey(ResidualKind kind) {
  switch (kind) {
    case ResidualKind::appBundle:
      return textKey("residual.kind.app");
    case ResidualKind::cache:
      return textKey("residual.kind.cache");
    case ResidualKind::logs:
      return textKey("residual.kind.logs");
    case ResidualKind::support:
      return textKey("residual.kind.support");
    case ResidualKind::preferences:
      return textKey("residual.kind.prefs");
    case ResidualKind::savedState:
      return textKey("residual.kind.saved");
    case ResidualKind::containers:
      return textKey("residual.kind.containers");
    case ResidualKind::mediaLibrary:
      return textKey("residual.kind.media");
    case ResidualKind::other:
      break;
  }
  return textKey("residual.kind.other");
}

std::string localizedTitle(ResidualKind kind, Localizer& localizer) {
  return localizer.string(titleKey(kind));
}

// Here too the key words are shorter than some enumerators: internalVol gives internal and
// diskImage gives image.
std::string_view titleKey(DiskVolumeKind kind) {
  switch (kind) {
    case DiskVolumeKind::system:
      return textKey("disk.kind.system");
    case DiskVolumeKind::internalVol:
      return textKey("disk.kind.internal");
    case DiskVolumeKind::external:
      return textKey("disk.kind.external");
    case DiskVolumeKind::diskImage:
      return textKey("disk.kind.image");
    case DiskVolumeKind::network:
      return textKey("disk.kind.network");
    case DiskVolumeKind::other:
      break;
  }
  return textKey("disk.kind.other");
}

std::string localizedTitle(DiskVolumeKind kind, Localizer& localizer) {
  return localizer.string(titleKey(kind));
}

// The comparison is exact, including case and the space, so "disk image" would come back
// unchanged.
std::string localizedProtocolName(std::string_view protocolName, Localizer& localizer) {
  if (protocolName == "Disk Image") {
    return localizer.string("disk.protocol.disk_image");
  }
  return std::string(protocolName);
}

std::string titleKey(MemoryPressure pressure) {
  return "memory.pressure." + std::string(rawValue(pressure));
}

std::string localizedTitle(MemoryPressure pressure, Localizer& localizer) {
  return localizer.string(titleKey(pressure));
}

}  // namespace corvane
