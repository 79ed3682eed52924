#include "zep/core/linksend.h"

#include <vector>

namespace zep::core {

int sendInboundRecord(const hostlink::LinkState& link, std::span<const uint8_t> record)
{
    uint8_t type = 0x00;
    if (int rc = link.send(&type, 1))
        return rc;
    // envtrame scrambles in place: send a copy.
    std::vector<uint8_t> body(record.begin(), record.end());
    return link.send(body.data(), int(body.size()));
}

} // namespace zep::core
