// Any bytes as a column-description block followed by row blocks. The rows
// must read as the value decoders give them, value by value.

#include "zeplink/decode.h"
#include "zeplink/tests/blocks.h"

#include <cstdint>
#include <numeric>

namespace {

class Collect : public zeplink::TextSink {
public:
    Collect() : TextSink(4096) {}
    std::string text;

protected:
    void drain(const char* t, std::size_t n) override { text.append(t, n); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    // First byte: output type, separator and table; next two: length of the description block.
    const char type = char('1' + data[0] % 6);
    const char separator = ",. "[(data[0] / 6) % 3];
    std::size_t descLen = std::min<std::size_t>((std::size_t(data[1]) << 8 | data[2]), size - 3);
    const uint8_t* desc = data + 3;
    uint8_t tabhote[256];
    std::iota(tabhote, tabhote + 256, 0);
    if (data[0] & 0x80) {
        tabhote[0x41] = ' '; // blanks and quotes from more than one host byte
        tabhote[0x42] = '"';
    }

    const auto columns = zeplink::parseColumns({desc, descLen});
    zeplink::RowFormatter f(type, columns, tabhote, separator);
    Collect sink;
    sink.append(f.header());
    // The rest, split into row blocks of at most 32,767 bytes.
    const uint8_t* p = desc + descLen;
    std::size_t rest = size - 3 - descLen;
    while (rest > 0) {
        std::size_t n = std::min<std::size_t>(rest, 0x7FFF);
        sink.flush();
        sink.text.clear();
        f.rows({p, n}, sink);
        sink.flush();
        if (sink.text != zeplinktest::referenceText(type, columns, zeplinktest::Bytes(p, p + n), tabhote, separator))
            __builtin_trap();
        p += n;
        rest -= n;
    }
    return 0;
}
