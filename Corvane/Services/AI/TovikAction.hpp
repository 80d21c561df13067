// One action that the assistant proposes under its reply: a button that opens a page, a cleanup
// or uninstall preview, or a confirmation to quit a process. The assistant never acts itself.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include <PlatformKit/RawRepresentable.hpp>

#include "Foundation/Localization/L10n.hpp"

namespace corvane {

struct TovikAction {
  enum class Kind {
    cleanup,
    uninstall,
    openSoftware,
    openMonitor,
    openDiagnostic,
    quitProcess,
    openSettings,
    none
  };

  std::string id;
  Kind kind = Kind::none;
  std::string title;
  std::string detail;
  std::optional<std::string> appName;
  std::optional<std::string> bundleID;
  std::optional<std::string> appPath;
  std::optional<std::int64_t> processPID;
  std::optional<std::string> processName;
  // A reading that motivated the proposal, shown unchanged.
  std::optional<std::string> metric;

  // The title, or the kind's localized button text when the title is empty.
  [[nodiscard]] std::string buttonLabel(Localizer& localizer = Localizer::shared()) const;
  // The key of that button text for `kind`; empty for `none`.
  [[nodiscard]] static std::string_view fallbackLabelKey(Kind kind);

  // The stored form: the optional members only when they have a value.
  [[nodiscard]] nlohmann::json encoded() const;
  // Strict: "id", "kind" (a raw value), "title" and "detail" are required, every member has its
  // own JSON type.
  [[nodiscard]] static std::optional<TovikAction> decoded(const nlohmann::json& object);

  bool operator==(const TovikAction&) const = default;
};

template <>
struct RawValues<TovikAction::Kind> {
  static constexpr std::array<std::string_view, 8> values = {
      "cleanup",        "uninstall",   "openSoftware", "openMonitor",
      "openDiagnostic", "quitProcess", "openSettings", "none"};
};

// The decoded content of one action block.
struct TovikActionPayload {
  std::string summary;
  std::vector<TovikAction> actions;

  bool operator==(const TovikActionPayload&) const = default;
};

}  // namespace corvane
