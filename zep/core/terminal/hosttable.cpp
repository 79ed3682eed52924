#include "zep/core/terminal/hosttable.h"

#include <iconv.h>

#include <cstdio>
#include <memory>

namespace zep::core {

namespace {
struct IconvCloser {
    void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};
} // namespace

std::optional<std::array<uint8_t, 256>> hostTableForCcsid(int ccsid)
{
    if (ccsid <= 0 || ccsid > 65535)
        return std::nullopt;
    // iconv spells CCSID 37 "IBM037".
    char name[16];
    std::snprintf(name, sizeof name, "IBM%03d", ccsid);
    iconv_t raw = iconv_open("WINDOWS-1252", name);
    if (raw == iconv_t(-1))
        return std::nullopt;
    std::unique_ptr<void, IconvCloser> cd(raw);

    std::array<uint8_t, 256> table{};
    std::array<bool, 256> mapped{}, pcUsed{};
    for (int b = 0; b < 256; ++b) {
        char in = char(b);
        char out[8];
        char* ip = &in;
        char* op = out;
        size_t il = 1, ol = sizeof out;
        iconv(raw, nullptr, nullptr, nullptr, nullptr);
        size_t r = iconv(raw, &ip, &il, &op, &ol);
        if (r != size_t(-1) && op - out == 1 && !pcUsed[uint8_t(out[0])]) {
            table[b] = uint8_t(out[0]);
            mapped[b] = pcUsed[uint8_t(out[0])] = true;
        }
    }
    // Host bytes without a PC character take the PC bytes left over, in order,
    // so that the PC-to-host table built from this one is its exact inverse.
    int p = 0;
    for (int b = 0; b < 256; ++b) {
        if (mapped[b])
            continue;
        while (pcUsed[p])
            ++p;
        table[b] = uint8_t(p);
        pcUsed[p] = true;
    }
    return table;
}

} // namespace zep::core
