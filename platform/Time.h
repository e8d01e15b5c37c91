// The monotonic millisecond clock that timers and time-outs count with.
#pragma once

#include <cstdint>

namespace platform {

/// Milliseconds since an arbitrary fixed point; never goes back, not even when the wall clock
/// is set. Any thread.
uint64_t TickMs();

}  // namespace platform
