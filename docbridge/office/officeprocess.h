#pragma once
// Starting and ending the office process itself. The libraries only start it
// (it outlives them); tests and benchmarks also end the office they started.

#include "docbridge/office/officestart.h"
#include "docbridge/office/settings.h"

#include <sys/types.h>

namespace zep::office {

// True when an office answers on settings' pipe.
bool officeListening(const Settings& settings);

// Asks the office on settings' pipe to end. When pid is a process we started,
// waits for it up to timeoutMs, then kills its process group. True when it ended.
bool stopOffice(const Settings& settings, pid_t pid = -1, int timeoutMs = 30'000);

} // namespace zep::office
