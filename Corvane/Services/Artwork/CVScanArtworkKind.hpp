// The four scan scenes of the activity card's artwork, one per scanning page: the junk cleanup
// page shows `Cleanup`, the AI tool cleanup page `AITools`, the disk map `Disk` and the software
// page `Software`. QML names a kind as `CVScanKind.AITools`.
#pragma once

#include <QObject>
#include <array>
#include <string_view>

#include <QtQml/qqmlregistration.h>

#include <PlatformKit/RawRepresentable.hpp>

namespace corvane {

namespace CVScanKind {
Q_NAMESPACE
QML_ELEMENT

enum class Kind { Cleanup, AITools, Disk, Software };
Q_ENUM_NS(Kind)

}  // namespace CVScanKind

using CVScanArtworkKind = CVScanKind::Kind;

template <>
struct RawValues<CVScanArtworkKind> {
  static constexpr std::array<std::string_view, 4> values = {"cleanup", "aiTools", "disk",
                                                             "software"};
};

}  // namespace corvane
