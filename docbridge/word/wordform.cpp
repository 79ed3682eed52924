#include "docbridge/word/wordform.h"

#include "common/text.h"
#include "docbridge/word/nodesettings.h"

namespace zep::word {

namespace {

constexpr std::string_view kWord = "word";
constexpr std::string_view kVisible = "visible";
constexpr std::string_view kVariable = "variable";
constexpr std::string_view kNewDocument = "newdocument";
constexpr std::string_view kOpenDocument = "opendocument";
constexpr std::string_view kPrintDocument = "printdocument";
constexpr std::string_view kSaveDocument = "savedocument";
constexpr std::string_view kCloseDocument = "closedocument";

// The office speaks Unicode; the document is windows-1252.
std::string office(std::string_view cp1252) { return cp1252ToUtf8(cp1252); }

} // namespace

TForm1::TForm1(Connect connect) : connect_(std::move(connect))
{
    COMXML1.OnElementStart = [this](TCOMXMLDocument& d, TCOMXMLElement& e) { COMXML1ElementStart(d, e); };
    COMXML1.OnElementEnd = [this](TCOMXMLDocument& d, TCOMXMLElement& e) { COMXML1ElementEnd(d, e); };
    COMXML1.OnProcessingInstructionEnd = [this](TCOMXMLDocument& d, TCOMXMLProcessingInstruction& p) {
        COMXML1ProcessingInstructionEnd(d, p);
    };
}

void TForm1::execute(std::string_view xml)
{
    COMXML1.Clear();
    COMXML1.ReadOrThrow(kDocumentName, xml);
}

office::WordProcessor& TForm1::application()
{
    // Like the automation server component, it connects on first use.
    if (!WordApplication1)
        WordApplication1 = connect_();
    return *WordApplication1;
}

office::Document& TForm1::document()
{
    if (!WordDocument1)
        throw office::OfficeError("Aucun document");
    return *WordDocument1;
}

void TForm1::COMXML1ElementStart(TCOMXMLDocument&, TCOMXMLElement& element)
{
    // No attribute is read yet here: the settings are the defaults, so the word processor shows.
    NodeSettings s = readNodeSettings(element);
    if (equalsNoCase(element.Name(), kWord)) {
        WordApplication1 = connect_();
        WordApplication1->setVisible(s.visible);
    }
}

void TForm1::COMXML1ElementEnd(TCOMXMLDocument&, TCOMXMLElement& element)
{
    NodeSettings s = readNodeSettings(element);
    const std::string& name = element.Name();
    if (equalsNoCase(name, kWord)) {
        // The word processor and its documents stay open.
        WordDocument1.reset();
        WordApplication1.reset();
    } else if (equalsNoCase(name, kVisible)) {
        application().setVisible(!equalsNoCase(element.Text(), "false"));
    } else if (equalsNoCase(name, kVariable)) {
        setVariable(office(s.name), office(element.Text()));
    }
}

void TForm1::COMXML1ProcessingInstructionEnd(TCOMXMLDocument&, TCOMXMLProcessingInstruction& pi)
{
    NodeSettings s = readNodeSettings(pi);
    const std::string& name = pi.Name();
    if (equalsNoCase(name, kNewDocument))
        WordDocument1 = application().addDocument(office(s.templatePath), s.newTemplate);
    else if (equalsNoCase(name, kOpenDocument))
        WordDocument1 = application().openDocument(office(s.name), s.readOnly);
    else if (equalsNoCase(name, kPrintDocument))
        document().printOut();
    else if (equalsNoCase(name, kSaveDocument))
        document().save();
    else if (equalsNoCase(name, kCloseDocument))
        document().close(s.saveChanges);
}

void TForm1::setVariable(const std::string& name, const std::string& value)
{
    office::Document& doc = document();
    int count = doc.variableCount();
    int found = 0;
    for (int i = 1; i <= count && !found; ++i) {
        try {
            if (doc.variableName(i) == name)
                found = i;
        } catch (const office::OfficeError&) {
            // An item that cannot be looked at does not stop the search.
        }
    }
    if (found) {
        doc.setVariableValue(found, value);
        doc.updateFields();
        return;
    }
    doc.addVariable(name, value);
    doc.updateFields();
}

} // namespace zep::word
