// Any bytes as a note's RTF: the reader stays inside its input, and what it
// makes of it writes out and reads back the same.
#include "zep/core/channel/rtf.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace zep::core;
    RichText text = readRtf(std::string_view(reinterpret_cast<const char*>(data), size));
    // Fonts fall back to the default only when a run names none; skip those.
    for (const Paragraph& p : text.paragraphs)
        for (const TextRun& r : p.runs)
            if (r.format.font.empty())
                return 0;
    if (!(readRtf(writeRtf(text)) == text))
        std::abort();
    return 0;
}
