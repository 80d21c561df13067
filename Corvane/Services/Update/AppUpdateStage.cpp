/*
 * Turns byte counts and extraction fractions into a stage's percent; both progress methods hand
 * their result to `setStage`, which clamps it.
 */
#include "Services/Update/AppUpdateStage.hpp"

#include <algorithm>
#include <cmath>

namespace corvane {
namespace {
__extension__ using UInt128 = unsigned __int128;
}  // namespace

bool AppUpdateStage::isBusy() const {
  switch (kind) {
    case Kind::downloading:
    case Kind::preparing:
    case Kind::probing:
    case Kind::checking:
    case Kind::waitingToInstall:
    case Kind::installing:
      return true;
    // A new kind counts as not busy unless listed above, and would then let another run start.
    default:
      return false;
  }
}

void AppUpdateState::setStage(AppUpdateStage next) {
  if ((next.kind == AppUpdateStage::Kind::downloading ||
       next.kind == AppUpdateStage::Kind::preparing) &&
      next.percent) {
    next.percent = std::clamp(*next.percent, 0, 100);
  }
  if (!(next == stage)) {
    stage = std::move(next);
  }
}

void AppUpdateState::updateDownloadProgress() {
  if (expectedByteCount && receivedByteCount > 0) {
    int percent = 100;
    if (receivedByteCount < *expectedByteCount) {
      // Multiplied in 128 bits, since a large count times 100 can overflow 64. For 299 of 300
      // bytes, 29900 / 300 truncates to 99, so 100 appears only when all bytes are in.
      const auto product = static_cast<UInt128>(receivedByteCount) * 100u;
      percent = static_cast<int>(std::min<UInt128>(product / *expectedByteCount, 100u));
    }
    setStage(AppUpdateStage::downloading(percent));
  } else {
    setStage(AppUpdateStage::downloading());
  }
}

void AppUpdateState::extractionProgress(double fraction) {
  if (stage.kind != AppUpdateStage::Kind::preparing) {
    return;
  }
  // Converting NaN to `int` is undefined, so it must not reach the cast below.
  if (!std::isfinite(fraction)) {
    setStage(AppUpdateStage::preparing());
    return;
  }
  const double clamped = std::clamp(fraction, 0.0, 1.0);
  setStage(AppUpdateStage::preparing(std::clamp(static_cast<int>(clamped * 100.0), 0, 100)));
}

}  // namespace corvane
