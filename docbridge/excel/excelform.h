#pragma once
// The spreadsheet document's handlers: label rows and fixed cells written as
// the elements end. Handlers throw on any failure, which stops the reading.

#include "docbridge/office/office.h"
#include "docbridge/xmlreader/comxml.h"

#include <functional>
#include <memory>
#include <string>

namespace zep::excel {

inline constexpr const char* kDocumentName = "_VantaExcel";

class TForm1 {
public:
    using Connect = std::function<std::unique_ptr<office::Spreadsheet>()>;
    TForm1(Connect connect, char decimalSeparator);

    // Reads the whole document (windows-1252); throws on a syntax or office error.
    void execute(std::string_view xml);

private:
    void COMXML1DocumentStart(TCOMXMLDocument& doc);
    void COMXML1ProcessingInstructionEnd(TCOMXMLDocument& doc, TCOMXMLProcessingInstruction& pi);
    void COMXML1ElementEnd(TCOMXMLDocument& doc, TCOMXMLElement& element);
    void COMXML1DocumentEnd(TCOMXMLDocument& doc) {}

    office::Spreadsheet& spreadsheet();
    office::Worksheet& currentWorksheet();
    void writeCell(office::Worksheet& sheet, int row, int column, const std::string& text);

    Connect connect_;
    char decimalSeparator_;
    TCOMXML COMXML1;

    std::unique_ptr<office::Spreadsheet> spreadsheet_;
    std::string template_;
    std::string sheetName_;
    // The worksheet last worked out, and the sheet name it was worked out for.
    std::unique_ptr<office::Worksheet> worksheet_;
    std::string worksheetFor_;
    int row_ = 0;
    int startColumn_ = 0;
    int currentColumn_ = 0;
    int pendingColumn_ = 0;
    int fixedRow_ = 0;
    int fixedColumn_ = 0;
};

} // namespace zep::excel
