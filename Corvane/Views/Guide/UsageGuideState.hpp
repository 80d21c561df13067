// The first-run guide's state: the step shown and whether the guide is on screen, kept in the user
// defaults so a restart resumes where the user left, and reset for each new installation (a new
// or replaced executable file), so the guide shows again after an update.
//
// Main thread only. One shared instance serves the application; tests make their own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

#include <PlatformKit/Signal.hpp>
#include <PlatformKit/UserDefaults.hpp>

#include "Views/Guide/UsageGuideStep.hpp"

namespace corvane {

class UsageGuideState {
 public:
  static constexpr std::string_view stepKey = "corvane.usageGuide.v1.step";
  static constexpr std::string_view seenKey = "corvane.usageGuide.v1.seen";
  static constexpr std::string_view installationIdentityKey =
      "corvane.usageGuide.v1.installationIdentity";

  // Applies the reset rule for `installationIdentity` (none: the stored keys stand as they are)
  // and restores the step (clamped to the steps, and written back) and whether the guide shows
  // (unless seen). `defaults` must outlive the state.
  UsageGuideState(UserDefaults& defaults, std::optional<std::string> installationIdentity);
  UsageGuideState(const UsageGuideState&) = delete;
  UsageGuideState& operator=(const UsageGuideState&) = delete;

  // On the standard defaults and the running executable's identity, created on first use.
  [[nodiscard]] static UsageGuideState& shared();

  // "st_dev:st_ino:B", B the bit pattern of the modification time in seconds since 1970 as a
  // 64-bit floating-point value, printed as an unsigned decimal.
  [[nodiscard]] static std::string installationIdentity(dev_t device, ino_t inode,
                                                        double modifiedSeconds);
  // The identity of the file at `path` (links followed); nothing when it cannot be read.
  [[nodiscard]] static std::optional<std::string> installationIdentity(const std::string& path);
  // The identity of the running program: the AppImage file when `APPIMAGE` is set, otherwise
  // the executable of this process.
  [[nodiscard]] static std::optional<std::string> currentInstallationIdentity();

  // Announced after each change of the step or of whether the guide shows.
  [[nodiscard]] Signal<>& changed() { return changed_; }

  [[nodiscard]] UsageGuideStep step() const { return step_; }
  [[nodiscard]] bool isPresented() const { return presented_; }
  [[nodiscard]] UserDefaults& defaults() { return defaults_; }

  // Advances one step, stored; on the last step finishes: seen stored, the guide closes, the step
  // stays. Nothing while the guide is closed.
  void next();
  // The step before the current one, stored; nothing while closed or on the first step.
  void back();
  // Closes the guide as seen (Skip, and leaving it for the settings page); the step stays.
  void closeAsSeen();
  // Shows the guide again from the first step, stored, and not seen.
  void replay();

 private:
  void storeStep();
  void setState(UsageGuideStep step, bool presented);

  UserDefaults& defaults_;
  UsageGuideStep step_ = UsageGuideStep::welcome;
  bool presented_ = true;
  Signal<> changed_;
};

}  // namespace corvane
