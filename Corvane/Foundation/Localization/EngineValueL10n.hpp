// Interface titles of the engines' enumerations: each value picks one fixed key, whose text is
// looked up in the language in force. The key functions are the choice itself, so callers that
// hand keys on (and the tests) use the same table.
#pragma once

#include <string>
#include <string_view>

#include <CleanupKit/CliTools/CliToolChannel.hpp>
#include <CleanupKit/Model/CleanupRisk.hpp>
#include <CleanupKit/Uninstall/ResidualKind.hpp>
#include <CleanupKit/Uninstall/SoftwareSizeTier.hpp>
#include <MonitorKit/Disks/DiskVolume.hpp>
#include <MonitorKit/Memory/RAMUsage.hpp>

#include "Foundation/Localization/L10n.hpp"

namespace corvane {

// "cleanup.risk.<case>.tip".
[[nodiscard]] std::string tipKey(CleanupRisk risk);
// The short tip shown beside a risk level.
[[nodiscard]] std::string localizedTip(CleanupRisk risk,
                                       Localizer& localizer = Localizer::shared());

// "software.cli.channel.<case>".
[[nodiscard]] std::string_view titleKey(CliToolChannel channel);
[[nodiscard]] std::string localizedTitle(CliToolChannel channel,
                                         Localizer& localizer = Localizer::shared());

// "software.tier.<case>" and "software.tier.<case>.sub".
[[nodiscard]] std::string titleKey(SoftwareSizeTier tier);
[[nodiscard]] std::string subtitleKey(SoftwareSizeTier tier);
// The title and the size range of an application size tier.
[[nodiscard]] std::string localizedTitle(SoftwareSizeTier tier,
                                         Localizer& localizer = Localizer::shared());
[[nodiscard]] std::string localizedSubtitle(SoftwareSizeTier tier,
                                            Localizer& localizer = Localizer::shared());

// "residual.kind.app", "residual.kind.cache", "residual.kind.logs", "residual.kind.support",
// "residual.kind.prefs", "residual.kind.saved", "residual.kind.containers", "residual.kind.media",
// "residual.kind.other".
[[nodiscard]] std::string_view titleKey(ResidualKind kind);
// The title of an uninstall preview row's kind.
[[nodiscard]] std::string localizedTitle(ResidualKind kind,
                                         Localizer& localizer = Localizer::shared());

// "disk.kind.system", "disk.kind.internal", "disk.kind.external", "disk.kind.image",
// "disk.kind.network", "disk.kind.other".
[[nodiscard]] std::string_view titleKey(DiskVolumeKind kind);
[[nodiscard]] std::string localizedTitle(DiskVolumeKind kind,
                                         Localizer& localizer = Localizer::shared());

// A disk's transport as a page shows it: "Disk Image" in the interface language
// ("disk.protocol.disk_image"); the others ("USB", "NVMe", "VirtIO") are names and stay.
[[nodiscard]] std::string localizedProtocolName(std::string_view protocolName,
                                                Localizer& localizer = Localizer::shared());

// "memory.pressure.<case>": the pressure as a word inside a sentence ("elevated", "偏高").
[[nodiscard]] std::string titleKey(MemoryPressure pressure);
[[nodiscard]] std::string localizedTitle(MemoryPressure pressure,
                                         Localizer& localizer = Localizer::shared());

}  // namespace corvane
