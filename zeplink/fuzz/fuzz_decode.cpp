// Any bytes as a column-description block followed by row blocks.

#include "zeplink/decode.h"

#include <cstdint>
#include <numeric>

namespace {

class Discard : public zeplink::TextSink {
public:
    Discard() : TextSink(4096) {}
    unsigned sum = 0;

protected:
    void drain(const char* text, std::size_t n) override { sum += n ? uint8_t(text[n - 1]) : 0; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    // First byte: output type; next two: length of the description block.
    const char type = char('1' + data[0] % 6);
    std::size_t descLen = std::min<std::size_t>((std::size_t(data[1]) << 8 | data[2]), size - 3);
    const uint8_t* desc = data + 3;
    uint8_t tabhote[256];
    std::iota(tabhote, tabhote + 256, 0);

    zeplink::RowFormatter f(type, zeplink::parseColumns({desc, descLen}), tabhote, ',');
    Discard sink;
    sink.append(f.header());
    // The rest, split into row blocks of at most 32,767 bytes.
    const uint8_t* p = desc + descLen;
    std::size_t rest = size - 3 - descLen;
    while (rest > 0) {
        std::size_t n = std::min<std::size_t>(rest, 0x7FFF);
        f.rows({p, n}, sink);
        p += n;
        rest -= n;
    }
    sink.flush();
    return 0;
}
