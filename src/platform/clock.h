// The system clock.
#pragma once

namespace platform {

// The present local date and time as an OLE Automation date (days since 30 December 1899,
// fraction = time of day), with the platform's sub-second precision.
double now();

}  // namespace platform
