// What the helper answers to every move, whatever happened: a disposition and the paths and
// failure that explain it.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include <PlatformKit/RawRepresentable.hpp>
#include <PlatformKit/UUID.hpp>

namespace corvane {

struct UninstallResult {
  enum class Disposition {
    moved,              // in the caller's Trash and verified there
    rejected,           // nothing was moved
    recoveredOriginal,  // left its folder and was put back
    retainedStaging,    // left its folder and stays in the helper's transaction folder
    committedUnknown,   // renamed into the Trash, but the check afterwards failed
  };

  Disposition disposition = Disposition::rejected;
  UUID requestID;
  std::optional<std::string> reason;  // the failure code behind the outcome
  std::string sourcePath;
  std::optional<std::string> destinationPath;  // the bundle's path in the Trash
  std::optional<std::string> recoveryPath;     // where a retained bundle lies
  std::optional<std::string> journalPath;
  std::optional<std::string> transactionID;
  std::optional<int> errorNumber;  // "errno": the system error behind `reason`

  // One compact JSON object; absent optional fields are left out, never null, and an error
  // number of 0 is still written. Nothing when a text is not valid UTF-8.
  [[nodiscard]] std::optional<std::string> encodeJson() const;
  // The result in `json`: keys in any order, unknown keys ignored, a missing or null optional
  // key absent. Nothing when a required key is missing, a value has the wrong type, the UUID or
  // the disposition does not parse, or "errno" does not fit a signed 32-bit integer.
  [[nodiscard]] static std::optional<UninstallResult> decodeJson(std::string_view json);

  friend bool operator==(const UninstallResult&, const UninstallResult&) = default;
};

template <>
struct RawValues<UninstallResult::Disposition> {
  static constexpr std::array<std::string_view, 5> values = {
      "moved", "rejected", "recoveredOriginal", "retainedStaging", "committedUnknown"};
};

}  // namespace corvane
