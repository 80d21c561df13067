// Background work that the user did not wait for item by item (a large-file root scan, sizing
// the installed applications) runs nicer than its caller, so interactive work keeps the CPU.
#pragma once

namespace corvane {

// Raises the calling thread's nice value by 5 (at most to 19); a refusal changes nothing.
void lowerCurrentThreadPriority();

}  // namespace corvane
