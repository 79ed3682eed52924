#pragma once
// Sending an inbound record on the session connection: the type frame 0x00, then the record frame.

#include <cstdint>
#include <span>

#include "hostlink/link.h"

namespace zep::core {

// Returns 0, or the error code of the frame that failed.
int sendInboundRecord(const hostlink::LinkState& link, std::span<const uint8_t> record);

} // namespace zep::core
