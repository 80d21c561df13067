// One uninstall preview that the assistant proposed for an installed application. The path is
// the application's bundle path, resolved by the assistant from the inventory; it is the
// action's identity.
#pragma once

#include <optional>
#include <string>

namespace corvane {

struct SoftwareAIPreviewAction {
  std::string title;
  std::string path;
  std::optional<std::string> bundleID;
  // The assistant's short reason for the proposal.
  std::string reason;

  friend bool operator==(const SoftwareAIPreviewAction&, const SoftwareAIPreviewAction&) = default;

  [[nodiscard]] const std::string& id() const { return path; }
};

}  // namespace corvane
