#pragma once
// Starting the office process and seeing whether it listens, without UNO: what
// the terminal needs to have the office ready before a document is asked for.

#include "docbridge/office/settings.h"

#include <sys/types.h>

namespace zep::office {

// Starts soffice detached in a session of its own; its pid, or -1 (errno set).
pid_t startOfficeProcess(const Settings& settings);

// True when the process has ended (and was reaped); it must be our child.
bool processEnded(pid_t pid, int* exitStatus = nullptr);

// True when something accepts connections on settings' pipe (the per-user Unix
// socket an office listening on it has made).
bool officePipeAnswers(const Settings& settings);

} // namespace zep::office
