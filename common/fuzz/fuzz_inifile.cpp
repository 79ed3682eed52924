#include "common/inifile.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    zep::IniDocument doc(text);
    for (const std::string& s : doc.sections())
        for (const std::string& k : doc.keys(s))
            (void)doc.value(s, k);
    doc.set("hote", "adresse", "x");
    doc.removeKey("transfert", "typout");
    doc.removeSection("hote");
    (void)doc.text();
    return 0;
}
