// lib_VantaExcel.so against a real headless LibreOffice, shared by every case.

#include "docbridge/docrun/export.h"
#include "testkit.h"

#include "common/text.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <memory>

namespace zep::excel {
namespace {

using office::testkit::Component;
using office::testkit::PrivateOffice;

class ExcelOffice : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        office_ = std::make_unique<PrivateOffice>("excel");
        library_ = dlopen(ZEP_BIN_DIR "/interne/lib_VantaExcel.so", RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library_, nullptr) << dlerror();
        execute_ = reinterpret_cast<ExecuteXMLDocumentFn>(dlsym(library_, kExecuteXMLDocumentName));
        ASSERT_NE(execute_, nullptr);
    }
    static void TearDownTestSuite() { office_.reset(); }
    void TearDown() override { office_->closeAll(); }

    // Runs the document (UTF-8 here, windows-1252 on the way in); the workbook it made, or null.
    Component run(const std::string& utf8Xml, int expectedResult = 0)
    {
        auto before = office_->documents();
        EXPECT_EQ(execute_(utf8ToCp1252(utf8Xml).c_str()), expectedResult) << utf8Xml;
        return office_->newDocument(before);
    }
    std::string file(const std::string& name) { return office_->folder() + "/" + name; }

    static std::unique_ptr<PrivateOffice> office_;
    static void* library_;
    static ExecuteXMLDocumentFn execute_;
};

std::unique_ptr<PrivateOffice> ExcelOffice::office_;
void* ExcelOffice::library_ = nullptr;
ExecuteXMLDocumentFn ExcelOffice::execute_ = nullptr;

// Expected content of one cell: "" empty, "#n" the number n, else that text.
struct Expect {
    int row;
    int column;
    std::string content;
};

void checkCells(const Component& doc, int sheet, const std::vector<Expect>& cells, const std::string& what)
{
    for (const Expect& e : cells) {
        office::testkit::Cell c = office::testkit::cell(doc, sheet, e.row, e.column);
        std::string where = what + " R" + std::to_string(e.row) + "C" + std::to_string(e.column);
        if (e.content.empty()) {
            EXPECT_TRUE(c.empty) << where << " holds " << c.text;
        } else if (e.content[0] == '#') {
            EXPECT_TRUE(c.number) << where << " holds text " << c.text;
            EXPECT_EQ(c.value, std::stod(e.content.substr(1))) << where;
        } else {
            EXPECT_FALSE(c.number) << where;
            EXPECT_EQ(c.text, e.content) << where;
        }
    }
}

std::string body(const std::string& elements)
{
    return "<?xml version=\"1.0\"?><Excel><?AddDocument ?>" + elements + "</Excel>";
}

TEST_F(ExcelOffice, TerminalDocumentGivesOneRowPerScreenRow)
{
    Component doc = run(body("<Data><Label>a</Label><Value>1</Value><Value>2</Value></Data>"
                             "<Data><Label>b é&</Label><Value>3</Value><CODE>x</CODE><Value>R&D</Value></Data>"));
    ASSERT_TRUE(doc.is());
    EXPECT_EQ(office::testkit::sheetNames(doc).size(), 1u) << "a workbook of one worksheet";
    EXPECT_TRUE(office::testkit::isVisible(doc));
    checkCells(doc, 0,
               {{1, 1, "a"}, {1, 2, "#1"}, {1, 3, "#2"}, {1, 4, ""},
                {2, 1, "b é&"}, {2, 2, "#3"}, {2, 3, "R&D"}, {2, 4, ""}, {3, 1, ""}},
               "terminal");
}

TEST_F(ExcelOffice, PositionsOfLabelsValuesAndFixedCells)
{
    struct Case {
        const char* what;
        std::string elements;
        std::vector<Expect> cells;
    } cases[] = {
        {"Slig and Scol", "<Slig>5</Slig><Scol>3</Scol><Label>t</Label><Value>v</Value>",
         {{5, 3, "t"}, {5, 4, "v"}, {1, 1, ""}}},
        {"Newcol", "<Label>a</Label><Newcol>6</Newcol><Value>x</Value><Value>y</Value>",
         {{1, 1, "a"}, {1, 2, ""}, {1, 6, "x"}, {1, 7, "y"}}},
        {"fixed cell", "<Label>a</Label><Lig>10</Lig><Col>2</Col><FValue>x</FValue><Value>v</Value>",
         {{10, 2, "x"}, {1, 2, "v"}, {2, 1, ""}}},
        {"empty label", "<Label>a</Label><Label></Label><Value>v</Value>",
         {{1, 1, "a"}, {1, 2, "v"}, {2, 1, ""}}},
        {"names in another case", "<label>a</label><LABEL>b</LABEL><?OpenDocument ?><Label>c</Label><value>1</value>",
         {{1, 1, "c"}, {1, 2, ""}, {2, 1, ""}}},
        {"texts stay texts", "<Label>=1+1</Label><Value>007</Value><Value>12.5</Value><Value>4-</Value>",
         {{1, 1, "=1+1"}, {1, 2, "007"}, {1, 3, "#12.5"}, {1, 4, "#-4"}}},
    };
    for (const Case& c : cases) {
        Component doc = run(body(c.elements));
        ASSERT_TRUE(doc.is()) << c.what;
        checkCells(doc, 0, c.cells, c.what);
        office_->closeAll();
    }
}

TEST_F(ExcelOffice, SheetsOfATemplate)
{
    struct Case {
        const char* name;
        const char* filter;
    } cases[] = {
        {"classeur modèle.ots", office::testkit::kCalcTemplate},
        {"classeur Excel.xlsx", office::testkit::kExcelWorkbook},
    };
    for (const Case& c : cases) {
        std::string tpl = file(c.name);
        office_->makeCalcTemplate(tpl, {"Ventes", "Stock"}, c.filter);
        Component doc = run("<Excel><?AddDocument Template=\"" + tpl +
                            "\"?><Label>v</Label><Sheet>Stock</Sheet><Label>s</Label>"
                            "<Sheet>Absente</Sheet><Label>f</Label><Sheet> </Sheet><Label>g</Label></Excel>");
        ASSERT_TRUE(doc.is()) << c.name;
        EXPECT_EQ(office::testkit::documentUrl(doc), "") << c.name << ": a new workbook from the template";
        EXPECT_EQ(office::testkit::sheetNames(doc), (std::vector<std::string>{"Ventes", "Stock"})) << c.name;
        // The first sheet's name is the sheet name after AddDocument; a Sheet acts from the next element on.
        checkCells(doc, 0, {{1, 1, "v"}, {2, 1, ""}, {3, 1, "f"}, {4, 1, "g"}}, std::string(c.name) + " Ventes");
        checkCells(doc, 1, {{1, 1, ""}, {2, 1, "s"}, {3, 1, ""}}, std::string(c.name) + " Stock");
        office_->closeAll();
    }
}

TEST_F(ExcelOffice, FailuresReturnMinusOneAndKeepTheCellsWritten)
{
    struct Case {
        const char* what;
        std::string xml;
        bool makesWorkbook;
        std::vector<Expect> cells;
    } cases[] = {
        {"value before any label", body("<Lig>1</Lig><Col>1</Col><FValue>x</FValue><Value>v</Value>"), true,
         {{1, 1, "x"}}},
        {"element before AddDocument", "<Excel><Label>a</Label><?AddDocument ?></Excel>", false, {}},
        {"no AddDocument at all", "<Excel></Excel>", false, {}},
        {"not a whole number", body("<Label>a</Label><Slig>x</Slig><Label>b</Label>"), true,
         {{1, 1, "a"}, {2, 1, ""}}},
        {"missing template", "<Excel><?AddDocument template=\"" + file("absent.ots") + "\"?></Excel>", false, {}},
        {"syntax error", body("<Label>a</Label><Value>1</Valeur>"), true, {{1, 1, "a"}, {1, 2, ""}}},
        {"fixed cell at row 0", body("<Col>1</Col><FValue>x</FValue>"), true, {{1, 1, ""}}},
    };
    for (const Case& c : cases) {
        Component doc = run(c.xml, -1);
        EXPECT_EQ(doc.is(), c.makesWorkbook) << c.what;
        if (doc.is())
            checkCells(doc, 0, c.cells, c.what);
        office_->closeAll();
    }
}

} // namespace
} // namespace zep::excel
