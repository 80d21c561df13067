// A cancellation that is requested as soon as either of two others is: a background task stops
// when its owner goes away or when the caller that started it gives up.
#pragma once

#include <PlatformKit/Cancellation.hpp>

namespace corvane::Detail {

using LinkedStop = LinkedCancellation;

}  // namespace corvane::Detail
