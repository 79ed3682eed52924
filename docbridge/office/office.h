#pragma once
// The automation layer of the word-processor and spreadsheet libraries: the
// calls they make on the office suite, and nothing else. No UNO type shows
// here. Texts are UTF-8. A refused call throws OfficeError with a French text.

#include "docbridge/office/settings.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zep::office {

class OfficeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What closing a document does with unsaved changes (Word's values).
enum class SaveOption : int { Save = -1, DoNotSave = 0, Prompt = -2 };

// A word-processor document. Its variables are the document's user fields.
class Document {
public:
    virtual ~Document() = default;
    virtual int variableCount() = 0;
    // item counts from 1 to variableCount().
    virtual std::string variableName(int item) = 0;
    virtual std::string variableValue(int item) = 0;
    virtual void setVariableValue(int item, std::string_view value) = 0;
    virtual void addVariable(std::string_view name, std::string_view value) = 0;
    // Refreshes every field, so user fields show their variables' values.
    virtual void updateFields() = 0;
    virtual void printOut() = 0;
    // A document without a file (or read-only) asks for one; not choosing one fails.
    virtual void save() = 0;
    virtual void close(SaveOption option) = 0;
};

class WordProcessor {
public:
    virtual ~WordProcessor() = default;
    // Shows or hides the documents made through this object, now and later.
    virtual void setVisible(bool visible) = 0;
    // A new untitled document from the template file (a blank one when empty).
    virtual std::unique_ptr<Document> addDocument(std::string_view templatePath, bool newTemplate) = 0;
    virtual std::unique_ptr<Document> openDocument(std::string_view fileName, bool readOnly) = 0;
};

class Worksheet {
public:
    virtual ~Worksheet() = default;
    virtual std::string name() = 0;
    // row and column count from 1.
    virtual void setCellText(int row, int column, std::string_view text) = 0;
    virtual void setCellNumber(int row, int column, double value) = 0;
};

class Workbook {
public:
    virtual ~Workbook() = default;
    // nullptr when the workbook has no sheet of that name.
    virtual std::unique_ptr<Worksheet> worksheet(std::string_view name) = 0;
    virtual std::unique_ptr<Worksheet> firstWorksheet() = 0;
};

class Spreadsheet {
public:
    virtual ~Spreadsheet() = default;
    virtual void setVisible(bool visible) = 0;
    // A new untitled workbook from the template file.
    virtual Workbook& addWorkbook(std::string_view templatePath) = 0;
    // A new workbook of one worksheet.
    virtual Workbook& addOneSheetWorkbook() = 0;
    // The workbooks added through this object, counted from 1; throws when there is none such.
    virtual Workbook& workbook(int index) = 0;
};

// Connects to the office listening on settings' pipe, starting it when none listens.
// The office stays running after the objects are gone.
std::unique_ptr<WordProcessor> connectWordProcessor(const Settings& settings);
std::unique_ptr<Spreadsheet> connectSpreadsheet(const Settings& settings);
// Closes this process's connections to the office (the office and its documents go
// on), so that no bridge thread outlives the call; never throws. The libraries call
// it at the end of every document.
void disconnectAll() noexcept;

// The body of a document library's export: runs fill on the zero-terminated xml,
// says on standard error why it failed (the caller only sees -1), then lets go of
// the office connections. Returns 0 or -1; never throws.
int executeDocument(const char* library, const char* xml, const std::function<void(std::string_view)>& fill) noexcept;

} // namespace zep::office
