#pragma once
// The frames of one graphical message as its readers take them apart: each frame
// is read into a zeroed buffer, so fields past its end read as zeros, and host
// texts are translated to PC text on the way out.

#include "zep/core/graphics/framechannel.h"

#include "hostlink/protocol.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zep::core {

class MessageFrames {
public:
    static constexpr std::size_t kBufferSize = hostlink::kMessageCapacity;

    MessageFrames(FrameChannel& link, std::vector<uint8_t>& buffer, std::span<const uint8_t, 256> tabhote)
        : link_(link), buf_(buffer), tab_(tabhote)
    {
        buf_.assign(kBufferSize, 0);
    }

    // The next frame, cut to capacity: its length, or -1 when the connection is lost.
    int next(int capacity);
    int length() const { return length_; }
    uint8_t byte(std::size_t i) const { return i < buf_.size() ? buf_[i] : 0; }
    // Bytes from i on (the buffer holds the largest frame, zeros past the frame).
    const uint8_t* at(std::size_t i) const { return buf_.data() + i; }
    // PC text of count bytes from i, cut at a null byte.
    std::string text(std::size_t i, std::size_t count) const;
    // PC text from i to the end of the frame.
    std::string rest(std::size_t i) const;
    // A 10-byte host name at i, trailing blanks removed.
    std::string name(std::size_t i) const;
    FrameChannel& link() { return link_; }

private:
    FrameChannel& link_;
    std::vector<uint8_t>& buf_;
    std::span<const uint8_t, 256> tab_;
    int length_ = 0;
};

} // namespace zep::core
