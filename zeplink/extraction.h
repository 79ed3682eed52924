#pragma once
// SQL extraction: the rows of a host query into a PC file (zsql).

#include "session.h"

namespace zeplink {

// Preparation message: type letter, header letter, ZIP letter, file name.
constexpr int kPrepType = 0;
constexpr int kPrepHeader = 1;
constexpr int kPrepZip = 2;
constexpr int kPrepName = 3;

// Steps from the preparation message to the final answer; the caller sent
// the query and the output parameters and reads the closing message.
// True when the extraction ran to its end and the PC file was written.
bool zsql(Session& s, hostlink::Connection& conn);

} // namespace zeplink
