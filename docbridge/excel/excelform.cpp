#include "docbridge/excel/excelform.h"

#include "common/text.h"
#include "docbridge/excel/cellvalue.h"

#include <limits>

namespace zep::excel {

namespace {

// Names compared exactly, letter case included.
constexpr std::string_view kAddDocument = "AddDocument";
constexpr std::string_view kSheet = "Sheet";
constexpr std::string_view kSlig = "Slig";
constexpr std::string_view kScol = "Scol";
constexpr std::string_view kNewcol = "Newcol";
constexpr std::string_view kLabel = "Label";
constexpr std::string_view kValue = "Value";
constexpr std::string_view kLig = "Lig";
constexpr std::string_view kCol = "Col";
constexpr std::string_view kFValue = "FValue";
constexpr std::string_view kTemplateAttribute = "template";
// A sheet name of a single blank means the first worksheet.
constexpr std::string_view kFirstSheet = " ";

int number(const TCOMXMLElement& element)
{
    std::optional<int> n = wholeNumber(element.Text());
    if (!n)
        throw office::OfficeError("Nombre entier attendu dans " + element.Name() + " : " +
                                  cp1252ToUtf8(element.Text()));
    return *n;
}

} // namespace

TForm1::TForm1(Connect connect, char decimalSeparator)
    : connect_(std::move(connect)), decimalSeparator_(decimalSeparator)
{
    COMXML1.OnDocumentStart = [this](TCOMXMLDocument& d) { COMXML1DocumentStart(d); };
    COMXML1.OnProcessingInstructionEnd = [this](TCOMXMLDocument& d, TCOMXMLProcessingInstruction& p) {
        COMXML1ProcessingInstructionEnd(d, p);
    };
    COMXML1.OnElementEnd = [this](TCOMXMLDocument& d, TCOMXMLElement& e) { COMXML1ElementEnd(d, e); };
    COMXML1.OnDocumentEnd = [this](TCOMXMLDocument& d) { COMXML1DocumentEnd(d); };
}

void TForm1::execute(std::string_view xml)
{
    COMXML1.Clear();
    COMXML1.ReadOrThrow(kDocumentName, xml);
}

office::Spreadsheet& TForm1::spreadsheet()
{
    if (!spreadsheet_)
        throw office::OfficeError("Tableur non démarré");
    return *spreadsheet_;
}

void TForm1::COMXML1DocumentStart(TCOMXMLDocument&)
{
    spreadsheet_ = connect_();
    spreadsheet_->setVisible(true);
    pendingColumn_ = 0;
}

void TForm1::COMXML1ProcessingInstructionEnd(TCOMXMLDocument&, TCOMXMLProcessingInstruction& pi)
{
    template_.clear();
    for (int i = 0; i < pi.AttributeCount(); ++i)
        if (equalsNoCase(pi.Attribute(i).Name(), kTemplateAttribute))
            template_ = pi.Attribute(i).Value();
    if (pi.Name() != kAddDocument)
        return;
    if (template_.empty())
        spreadsheet().addOneSheetWorkbook();
    else
        spreadsheet().addWorkbook(cp1252ToUtf8(template_));
    sheetName_ = utf8ToCp1252(spreadsheet().workbook(1).firstWorksheet()->name());
    worksheet_.reset();
}

office::Worksheet& TForm1::currentWorksheet()
{
    if (worksheet_ && worksheetFor_ == sheetName_)
        return *worksheet_;
    office::Workbook& book = spreadsheet().workbook(1);
    worksheet_.reset();
    if (sheetName_ != kFirstSheet)
        worksheet_ = book.worksheet(cp1252ToUtf8(sheetName_));
    if (!worksheet_)
        worksheet_ = book.firstWorksheet();
    worksheetFor_ = sheetName_;
    return *worksheet_;
}

void TForm1::writeCell(office::Worksheet& sheet, int row, int column, const std::string& text)
{
    std::string utf8 = cp1252ToUtf8(text);
    if (std::optional<double> n = cellNumber(utf8, decimalSeparator_))
        sheet.setCellNumber(row, column, *n);
    else
        sheet.setCellText(row, column, utf8);
}

void TForm1::COMXML1ElementEnd(TCOMXMLDocument&, TCOMXMLElement& element)
{
    office::Worksheet& sheet = currentWorksheet();
    const std::string& name = element.Name();
    std::string text = element.Text();
    if (name == kSheet) {
        sheetName_ = text;
    } else if (name == kSlig) {
        int n = number(element);
        if (n == std::numeric_limits<int>::min())
            throw office::OfficeError("Ligne hors limites");
        row_ = n - 1;
    } else if (name == kScol) {
        startColumn_ = number(element);
    } else if (name == kNewcol) {
        pendingColumn_ = number(element);
    } else if (name == kLabel) {
        if (text.empty())
            return;
        if (startColumn_ == 0)
            startColumn_ = 1;
        ++row_;
        currentColumn_ = startColumn_;
        writeCell(sheet, row_, currentColumn_, text);
    } else if (name == kValue) {
        if (pendingColumn_ != 0) {
            currentColumn_ = pendingColumn_;
            pendingColumn_ = 0;
        } else {
            ++currentColumn_;
        }
        writeCell(sheet, row_, currentColumn_, text);
    } else if (name == kLig) {
        fixedRow_ = number(element);
    } else if (name == kCol) {
        fixedColumn_ = number(element);
    } else if (name == kFValue) {
        writeCell(sheet, fixedRow_, fixedColumn_, text);
    }
}

} // namespace zep::excel
