// Excel's application, workbooks, worksheets and cells on LibreOffice Calc.

#include "docbridge/office/unosession.h"

#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/text/XText.hpp>

#include <vector>

namespace zep::office {

namespace {

using css::uno::Any;
using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

class UnoWorksheet : public Worksheet {
public:
    explicit UnoWorksheet(Reference<css::sheet::XSpreadsheet> sheet) : sheet_(std::move(sheet)) {}

    std::string name() override
    {
        return guarded("Nom de la feuille", [&] {
            return toUtf8(Reference<css::container::XNamed>(sheet_, UNO_QUERY_THROW)->getName());
        });
    }

    void setCellText(int row, int column, std::string_view text) override
    {
        guarded("Écriture d'une cellule", [&] {
            Reference<css::text::XText>(cell(row, column), UNO_QUERY_THROW)->setString(toOUString(text));
        });
    }

    void setCellNumber(int row, int column, double value) override
    {
        guarded("Écriture d'une cellule", [&] { cell(row, column)->setValue(value); });
    }

private:
    Reference<css::table::XCell> cell(int row, int column)
    {
        if (row < 1 || column < 1)
            throw OfficeError("Cellule invalide (ligne " + std::to_string(row) + ", colonne " +
                              std::to_string(column) + ")");
        return sheet_->getCellByPosition(column - 1, row - 1);
    }

    Reference<css::sheet::XSpreadsheet> sheet_;
};

class UnoWorkbook : public Workbook {
public:
    explicit UnoWorkbook(Reference<css::lang::XComponent> doc) : doc_(std::move(doc)) {}

    std::unique_ptr<Worksheet> worksheet(std::string_view name) override
    {
        return guarded("Recherche de la feuille", [&]() -> std::unique_ptr<Worksheet> {
            Reference<css::sheet::XSpreadsheets> sheets = spreadsheets();
            rtl::OUString n = toOUString(name);
            if (!sheets->hasByName(n))
                return nullptr;
            return std::make_unique<UnoWorksheet>(
                Reference<css::sheet::XSpreadsheet>(sheets->getByName(n), UNO_QUERY_THROW));
        });
    }

    std::unique_ptr<Worksheet> firstWorksheet() override
    {
        return guarded("Première feuille", [&]() -> std::unique_ptr<Worksheet> {
            Reference<css::container::XIndexAccess> sheets(spreadsheets(), UNO_QUERY_THROW);
            if (sheets->getCount() < 1)
                throw OfficeError("Classeur sans feuille");
            return std::make_unique<UnoWorksheet>(
                Reference<css::sheet::XSpreadsheet>(sheets->getByIndex(0), UNO_QUERY_THROW));
        });
    }

    // Keeps the first sheet only (the number of sheets of a new document is a user option).
    void keepOneSheet()
    {
        guarded("Création du classeur", [&] {
            Reference<css::sheet::XSpreadsheets> sheets = spreadsheets();
            Reference<css::container::XIndexAccess> index(sheets, UNO_QUERY_THROW);
            while (index->getCount() > 1) {
                Reference<css::container::XNamed> last(index->getByIndex(index->getCount() - 1), UNO_QUERY_THROW);
                sheets->removeByName(last->getName());
            }
        });
    }

    const Reference<css::lang::XComponent>& document() const { return doc_; }

private:
    Reference<css::sheet::XSpreadsheets> spreadsheets()
    {
        Reference<css::sheet::XSpreadsheetDocument> doc(doc_, UNO_QUERY_THROW);
        return doc->getSheets();
    }

    Reference<css::lang::XComponent> doc_;
};

class UnoSpreadsheet : public Spreadsheet {
public:
    explicit UnoSpreadsheet(UnoSession session) : session_(std::move(session)) {}

    void setVisible(bool visible) override
    {
        visible_ = visible;
        for (auto& book : books_)
            setDocumentVisible(book->document(), visible);
    }

    Workbook& addWorkbook(std::string_view templatePath) override
    {
        if (templatePath.empty())
            throw OfficeError("Nom de modèle vide");
        std::string path(templatePath);
        return add(loadDocument(session_, path, true, false, !visible_), path);
    }

    Workbook& addOneSheetWorkbook() override
    {
        UnoWorkbook& book = add(newDocument(session_, kNewCalc, !visible_), kNewCalc);
        book.keepOneSheet();
        return book;
    }

    Workbook& workbook(int index) override
    {
        if (index < 1 || index > static_cast<int>(books_.size()))
            throw OfficeError("Aucun classeur n° " + std::to_string(index));
        return *books_[static_cast<size_t>(index - 1)];
    }

private:
    UnoWorkbook& add(Reference<css::lang::XComponent> doc, const std::string& path)
    {
        Reference<css::sheet::XSpreadsheetDocument> sheets(doc, UNO_QUERY);
        if (!sheets.is()) {
            closeQuietly(doc);
            throw OfficeError("Ce n'est pas un classeur : " + path);
        }
        books_.push_back(std::make_unique<UnoWorkbook>(doc));
        return *books_.back();
    }

    UnoSession session_;
    bool visible_ = true;
    std::vector<std::unique_ptr<UnoWorkbook>> books_;
};

} // namespace

std::unique_ptr<Spreadsheet> connectSpreadsheet(const Settings& settings)
{
    return std::make_unique<UnoSpreadsheet>(connectOrStart(settings));
}

} // namespace zep::office
