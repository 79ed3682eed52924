#pragma once
// Starting and ending the office process itself. The libraries only start it
// (it outlives them); tests and benchmarks also end the office they started.

#include "docbridge/office/settings.h"

#include <sys/types.h>

namespace zep::office {

// Starts soffice detached in a session of its own; its pid, or -1 (errno set).
pid_t startOfficeProcess(const Settings& settings);

// True when the process has ended (and was reaped); it must be our child.
bool processEnded(pid_t pid, int* exitStatus = nullptr);

// True when an office answers on settings' pipe.
bool officeListening(const Settings& settings);

// Asks the office on settings' pipe to end. When pid is a process we started,
// waits for it up to timeoutMs, then kills its process group. True when it ended.
bool stopOffice(const Settings& settings, pid_t pid = -1, int timeoutMs = 30'000);

} // namespace zep::office
