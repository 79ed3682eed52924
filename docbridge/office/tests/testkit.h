#pragma once
// Test helpers around a real LibreOffice: a private headless office per test
// process, documents made and read back through UNO.

#include "docbridge/office/settings.h"
#include "docbridge/office/unosession.h"

#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zep::office::testkit {

using Component = css::uno::Reference<css::lang::XComponent>;

// Export filters of the files the tests make.
inline constexpr const char* kWriterTemplate = "writer8_template";
inline constexpr const char* kWriterDocument = "writer8";
inline constexpr const char* kWordDocument = "MS Word 2007 XML";
inline constexpr const char* kCalcTemplate = "calc8_template";
inline constexpr const char* kExcelWorkbook = "Calc MS Excel 2007 XML";

// A headless office on a profile folder and pipe of its own. The environment
// points ZEP_OFFICE_* at it, so the libraries reach it; the destructor ends it.
class PrivateOffice {
public:
    explicit PrivateOffice(const std::string& tag);
    ~PrivateOffice();
    PrivateOffice(const PrivateOffice&) = delete;
    PrivateOffice& operator=(const PrivateOffice&) = delete;

    const Settings& settings() const { return settings_; }
    // A scratch folder for the test's files, removed with the office.
    const std::string& folder() const { return folder_; }
    UnoSession& session() { return session_; }
    // Connects again, to an office started on the same pipe by someone else.
    void reconnect();

    std::vector<Component> documents();
    // The one document opened since 'before'; null when none or several.
    Component newDocument(const std::vector<Component>& before);
    void closeAll();

    // A Writer template (or plain document) holding one user field (variable and
    // shown field) per entry.
    void makeWriterFile(const std::string& path, const std::vector<std::pair<std::string, std::string>>& fields,
                        const char* filter = kWriterTemplate);
    // Loads a file as it is on disk, hidden.
    Component load(const std::string& path);
    // A Calc template whose sheets have these names, in this order.
    void makeCalcTemplate(const std::string& path, const std::vector<std::string>& sheets,
                          const char* filter = kCalcTemplate);

private:
    std::string root_;
    std::string folder_;
    Settings settings_;
    pid_t pid_ = -1;
    UnoSession session_;
};

// User fields of a Writer document: name -> content.
std::map<std::string, std::string> userFields(const Component& doc);
// The body text as shown, fields included.
std::string bodyText(const Component& doc);
bool isModified(const Component& doc);
// Whether the document's window is shown (also tracked by a headless office).
bool isVisible(const Component& doc);
std::string documentUrl(const Component& doc);

// Cell of a Calc document by sheet index (0-based) and row/column from 1.
struct Cell {
    bool empty = true;
    bool number = false;
    std::string text;
    double value = 0;
};
Cell cell(const Component& doc, int sheet, int row, int column);
std::vector<std::string> sheetNames(const Component& doc);

} // namespace zep::office::testkit
