// The kernel text helpers now live in PlatformKit, beside the /proc readers that use them; this
// header only keeps older includes building. New code includes <PlatformKit/KernelText.hpp>.
#pragma once

#include <PlatformKit/KernelText.hpp>
