/*
 * Moves a first-run guide through its steps and writes each move to the user defaults. The
 * constructor loads the step and the seen flag, after dropping both when the installation has
 * changed; from then on the two members are what the methods decide by, and the defaults are only
 * written. The moves end in setState, which emits the change signal after both members hold their
 * new values.
 */
#include "Views/Guide/UsageGuideState.hpp"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include <sys/stat.h>

namespace corvane {

UsageGuideState::UsageGuideState(UserDefaults& defaults,
                                 std::optional<std::string> installationIdentity)
    : defaults_(defaults) {
  if (installationIdentity) {
    const auto stored = defaults_.string(installationIdentityKey);
    // A missing stored identity counts as a changed one, so the step and the seen flag are dropped
    // then too.
    if (!stored.hasValue() || stored.value() != *installationIdentity) {
      (void)defaults_.remove(stepKey);
      (void)defaults_.remove(seenKey);
      (void)defaults_.set(installationIdentityKey, *installationIdentity);
    }
  }
  const std::int64_t last = stepNumber(UsageGuideStep::ready);
  const std::int64_t stored = defaults_.integer(stepKey).valueOr(std::int64_t{0});
  // A stored 9 becomes 4 and a stored -3 becomes 0, so stepFromNumber has a value here and can be
  // dereferenced.
  step_ = *stepFromNumber(std::clamp<std::int64_t>(stored, 0, last));
  presented_ = !defaults_.boolean(seenKey).valueOr(false);
  storeStep();
}

UsageGuideState& UsageGuideState::shared() {
  static UsageGuideState state(UserDefaults::standard(), currentInstallationIdentity());
  return state;
}

std::string UsageGuideState::installationIdentity(dev_t device, ino_t inode,
                                                  double modifiedSeconds) {
  // The bit pattern keeps the whole time, where std::to_string of the double itself would cut it
  // to six decimals.
  return std::to_string(static_cast<std::uint64_t>(device)) + ":" +
         std::to_string(static_cast<std::uint64_t>(inode)) + ":" +
         std::to_string(std::bit_cast<std::uint64_t>(modifiedSeconds));
}

std::optional<std::string> UsageGuideState::installationIdentity(const std::string& path) {
  struct stat status {};
  if (path.empty() || ::stat(path.c_str(), &status) != 0) {
    return std::nullopt;
  }
  const double modified = static_cast<double>(status.st_mtim.tv_sec) +
                          static_cast<double>(status.st_mtim.tv_nsec) / 1e9;
  return installationIdentity(status.st_dev, status.st_ino, modified);
}

std::optional<std::string> UsageGuideState::currentInstallationIdentity() {
  // An AppImage runs from a new mount each start; the image file itself is the installation.
  const char* image = std::getenv("APPIMAGE");
  // An `APPIMAGE` that is set but empty counts as unset.
  return installationIdentity(image != nullptr && *image != '\0' ? std::string(image)
                                                                 : std::string("/proc/self/exe"));
}

void UsageGuideState::next() {
  if (!presented_) {
    return;
  }
  if (step_ == UsageGuideStep::ready) {
    (void)defaults_.set(seenKey, true);
    // Returning here also keeps the code below from asking for step 4 + 1 = 5, for which
    // stepFromNumber has no value.
    setState(step_, false);
    return;
  }
  setState(*stepFromNumber(stepNumber(step_) + 1), true);
  storeStep();
}

void UsageGuideState::back() {
  if (!presented_ || step_ == UsageGuideStep::welcome) {
    return;
  }
  // The first step has returned above, so the number is at least 1 and the result at least 0.
  setState(*stepFromNumber(stepNumber(step_) - 1), true);
  storeStep();
}

void UsageGuideState::closeAsSeen() {
  (void)defaults_.set(seenKey, true);
  setState(step_, false);
}

void UsageGuideState::replay() {
  // storeStep writes step_, so the member has to change first; the signal waits until both keys
  // are written.
  step_ = UsageGuideStep::welcome;
  storeStep();
  (void)defaults_.set(seenKey, false);
  setState(UsageGuideStep::welcome, true);
}

void UsageGuideState::storeStep() {
  (void)defaults_.set(stepKey, stepNumber(step_));
}

void UsageGuideState::setState(UsageGuideStep step, bool presented) {
  step_ = step;
  presented_ = presented;
  changed_.emit();
}

}  // namespace corvane
