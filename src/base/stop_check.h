// Stopping a conversion that was asked to stop (velmora-convert on SIGINT,
// SIGTERM or SIGHUP).
//
// The readers look at the watched flag at every chunk they read and the
// writers at every piece they write, so a conversion stops within a fraction
// of a second; Interrupted then unwinds it, and the temporary files of the
// outputs go with it.
#pragma once

#include "base/stop_flag.h"

namespace velmora {

// Thrown by checkStop() once the watched flag is requested.
struct Interrupted {};

// Makes checkStop() look at `flag` (null: a conversion is never stopped); returns nothing.
void watchStopFlag(const StopFlag* flag) noexcept;

// Throws Interrupted when the watched flag has been requested; returns otherwise.
void checkStop();

}  // namespace velmora
