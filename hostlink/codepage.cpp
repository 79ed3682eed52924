#include "codepage.h"

#include <cstdlib>

namespace hostlink {

void tabinverse(const uint8_t* tabhote, uint8_t* tabpc)
{
    for (int i = 0; i < 256; ++i)
        tabpc[tabhote[i]] = uint8_t(i);
}

bool isOneToOne(const uint8_t* table)
{
    bool seen[256] = {};
    for (int i = 0; i < 256; ++i) {
        if (seen[table[i]])
            return false;
        seen[table[i]] = true;
    }
    return true;
}

void traduit(unsigned count, uint8_t* data, const uint8_t* table)
{
    for (unsigned i = 0; i < count; ++i)
        data[i] = table[data[i]];
}

uint32_t announcedCodePage()
{
    const char* v = std::getenv("ZEP_CODEPAGE");
    if (v && *v) {
        char* end = nullptr;
        unsigned long cp = std::strtoul(v, &end, 10);
        if (*end == '\0' && cp > 0 && cp < 65536)
            return uint32_t(cp);
    }
    return 1252;
}

} // namespace hostlink
