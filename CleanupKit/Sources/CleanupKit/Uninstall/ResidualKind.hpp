// What one row of an uninstall preview is. The raw values are the Simplified Chinese display
// words that the preview's rows and the scan dump carry.
#pragma once

#include <array>
#include <string_view>

#include <PlatformKit/RawRepresentable.hpp>

namespace corvane {

enum class ResidualKind {
  appBundle,     // the application bundle itself
  cache,         // rebuildable caches
  logs,          // log files
  support,       // application support data
  preferences,   // property-list preferences
  savedState,    // window restoration state
  containers,    // sandbox and group containers
  mediaLibrary,  // a media library of a system application
  other,         // launch agents, scripts and other attributed files
};

template <>
struct RawValues<ResidualKind> {
  static constexpr std::array<std::string_view, 9> values = {
      "应用程序", "缓存", "日志", "支持文件", "偏好设置", "保存的状态", "容器", "媒体库", "其他"};
};

// Only the application bundle starts selected.
[[nodiscard]] constexpr bool defaultSelected(ResidualKind kind) {
  return kind == ResidualKind::appBundle;
}

}  // namespace corvane
