// Any key map file: read whole or refused, never half; every chord read is written
// back to the same chord.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/inifile.h"
#include "zep/core/keys/keymap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace zep::core;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    KeyMapResult r = readKeyMap(zep::IniDocument(text));
    if (!r.error.empty() && !(r.map == KeyMap::defaults()))
        std::abort();
    for (int i = 0; i < kKeyActionCount; ++i)
        for (const Chord& c : r.map.chords(KeyAction(i)))
            if (parseChord(chordText(c)) != c)
                std::abort();
    if (auto c = parseChord(text); c && parseChord(chordText(*c)) != c)
        std::abort();
    return 0;
}
