#include "docbridge/xmlreader/comxml.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    zep::TCOMXML reader;
    size_t seen = 0;
    auto visit = [&](zep::TCOMXMLDocument&, zep::TCOMXMLNode& n) {
        seen += n.Name().size() + n.Text().size();
        for (int i = 0; i < n.AttributeCount(); ++i)
            seen += n.Attribute(i).Value().size();
    };
    reader.OnElementStart = visit;
    reader.OnElementEnd = visit;
    reader.OnProcessingInstructionEnd = visit;
    if (!reader.Read("_Fuzz", text))
        seen += std::string_view(reader.LastError().what()).size();
    return seen == static_cast<size_t>(-1);
}
