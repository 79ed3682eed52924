#include "zep/core/graphics/messageframes.h"

#include "common/text.h"
#include "hostlink/frames.h"
#include "hostlink/protocol.h"

#include <algorithm>

namespace zep::core {

int MessageFrames::next(int capacity)
{
    std::fill(buf_.begin(), buf_.begin() + std::max(length_, 0), 0);
    length_ = link_.receive(buf_.data(), std::min(capacity, hostlink::kMessageCapacity));
    return length_;
}

std::string MessageFrames::text(std::size_t i, std::size_t count) const
{
    std::string out;
    for (std::size_t k = i; k < i + count && k < buf_.size(); ++k) {
        uint8_t pc = tab_[buf_[k]];
        if (buf_[k] == 0 || pc == 0)
            break;
        out += char(pc);
    }
    return out;
}

std::string MessageFrames::rest(std::size_t i) const
{
    return std::size_t(std::max(length_, 0)) > i ? text(i, std::size_t(length_) - i) : std::string();
}

std::string MessageFrames::name(std::size_t i) const
{
    return std::string(trimRight(text(i, hostlink::kHostNameSize)));
}

} // namespace zep::core
