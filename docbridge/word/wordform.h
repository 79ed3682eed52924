#pragma once
// The word-processor document's handlers: each node acts on the word processor
// as it is read. Handlers throw on any failure, which stops the reading.

#include "docbridge/office/office.h"
#include "docbridge/xmlreader/comxml.h"

#include <functional>
#include <memory>

namespace zep::word {

inline constexpr const char* kDocumentName = "_VantaWord";

class TForm1 {
public:
    using Connect = std::function<std::unique_ptr<office::WordProcessor>()>;
    explicit TForm1(Connect connect);

    // Reads the whole document (windows-1252); throws on a syntax or office error.
    void execute(std::string_view xml);

private:
    void COMXML1ElementStart(TCOMXMLDocument& doc, TCOMXMLElement& element);
    void COMXML1ElementEnd(TCOMXMLDocument& doc, TCOMXMLElement& element);
    void COMXML1ProcessingInstructionEnd(TCOMXMLDocument& doc, TCOMXMLProcessingInstruction& pi);

    void setVariable(const std::string& name, const std::string& value);
    office::WordProcessor& application();
    office::Document& document();

    Connect connect_;
    TCOMXML COMXML1;
    std::unique_ptr<office::WordProcessor> WordApplication1;
    std::unique_ptr<office::Document> WordDocument1;
};

} // namespace zep::word
