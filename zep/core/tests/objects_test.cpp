// The pure parts of the graphical objects: mail targets, picture sizes and
// placement, screen values, the documents handed to docrun and the other actions.

#include "fixture.h"

#include "zep/core/graphics/objectactions.h"
#include "zep/core/graphics/objects.h"
#include "zep/core/graphics/objecttext.h"
#include "zep/core/graphics/picturesize.h"

#include <filesystem>
#include <fstream>

namespace zep::core::test {

namespace {

using Items = std::vector<std::pair<std::string, std::string>>;

TEST(MailTarget, BuiltFromItems)
{
    struct Case {
        const char* name;
        Items items;
        std::string target;
    } cases[] = {
        {"example", {{"MAILTO", "a1"}, {"MAILTO", "a2"}, {"H", "a3"}, {"BODY", "b1"}, {"BODY", "b2"}},
         "mailto:a1,a2?H=a3&BODY=b1%0D%0Ab2%0D%0A"},
        {"addresses only", {{"MAILTO", "a"}, {"MAILTO", "b"}, {"MAILTO", "c"}}, "mailto:a,b,c"},
        {"two headers", {{"MAILTO", "a"}, {"SUBJECT", "x"}, {"SUBJECT", "y"}, {"CC", "c"}}, "mailto:a?SUBJECT=x,y&CC=c"},
        {"first is not MAILTO", {{"SUBJECT", "x"}, {"MAILTO", "a"}}, ""},
        {"one empty address", {{"MAILTO", ""}}, ""},
        {"empty addresses", {{"MAILTO", ""}, {"MAILTO", ""}}, ""},
        {"empty address before a header", {{"MAILTO", ""}, {"SUBJECT", "x"}}, ""},
        {"an empty address among others", {{"MAILTO", "a"}, {"MAILTO", ""}, {"MAILTO", "b"}}, "mailto:a,b"},
        {"no items", {}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mailTarget(c.items), c.target) << c.name;
}

TEST(PictureSize, FromHeaders)
{
    auto bytes = [](std::initializer_list<int> l) {
        std::vector<uint8_t> v;
        for (int b : l)
            v.push_back(uint8_t(b));
        return v;
    };
    std::vector<uint8_t> gif = bytes({'G', 'I', 'F', '8', '9', 'a', 0x2C, 0x01, 0x96, 0x00});
    std::vector<uint8_t> bmp(26);
    bmp[18] = 0x20, bmp[19] = 0x03, bmp[20] = 0x7F; // width 800; the high half is not read
    bmp[22] = 0x58, bmp[23] = 0x02;                 // height 600
    std::vector<uint8_t> ico = bytes({0, 0, 1, 0, 1, 0, 48, 32});
    std::vector<uint8_t> jpeg = bytes({0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 0xFF, 0, 0xFF, 0xC0, 0, 17, 8, 0x01, 0xE0, 0x02,
                                       0x80, 3});
    std::vector<uint8_t> progressive = bytes({0xFF, 0xD8, 0xFF, 0xC2, 0, 17, 8, 0x01, 0xE0, 0x02, 0x80, 3});
    std::vector<uint8_t> cutJpeg = bytes({0xFF, 0xD8, 0xFF, 0xC0, 0, 17, 8, 0x01});
    std::vector<uint8_t> zeroWidth = bytes({'G', 'I', 'F', '8', '9', 'a', 0, 0, 0x96, 0x00});
    std::vector<uint8_t> ico0 = bytes({0, 0, 1, 0, 1, 0, 0, 0});
    struct Case {
        const char* ext;
        const std::vector<uint8_t>& data;
        std::optional<PictureSize> size;
    } cases[] = {
        {".GIF", gif, PictureSize{300, 150}},
        {".BMP", bmp, PictureSize{800, 600}},
        {".ICO", ico, PictureSize{48, 32}},
        {".JPG", jpeg, PictureSize{640, 480}},
        {".JPG", progressive, std::nullopt}, // no baseline frame marker
        {".JPG", cutJpeg, std::nullopt},
        {".GIF", zeroWidth, std::nullopt},
        {".ICO", ico0, std::nullopt},
        {".PNG", gif, std::nullopt},
        {".GIF", bytes({'G', 'I', 'F'}), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pictureSizeFromBytes(c.ext, c.data), c.size) << c.ext << " of " << c.data.size() << " bytes";
}

TEST(PictureSize, FromFilesByExtensionAndAcrossReadBlocks)
{
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("zep_picsize_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto write = [&](const std::string& name, const std::vector<uint8_t>& data) {
        std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), long(data.size()));
        return (dir / name).string();
    };
    // The marker's FF ends one 64 KiB read and its C0 starts the next.
    std::vector<uint8_t> jpeg(65535, 0x11);
    for (int b : {0xFF, 0xC0, 0, 17, 8, 0x00, 0x96, 0x01, 0x2C, 3})
        jpeg.push_back(uint8_t(b));
    std::vector<uint8_t> gif{'G', 'I', 'F', '8', '9', 'a', 0x2C, 0x01, 0x96, 0x00};
    EXPECT_EQ(pictureSizeFromFile(write("big.jpg", jpeg)), (PictureSize{300, 150}));
    EXPECT_EQ(pictureSizeFromFile(write("Lower.Gif", gif)), (PictureSize{300, 150}));
    EXPECT_EQ(pictureSizeFromFile(write("noext", gif)), std::nullopt);
    EXPECT_EQ(pictureSizeFromFile((dir / "missing.gif").string()), std::nullopt);
    fs::remove_all(dir);
}

TEST(ObjectGeometry, PicturePlacedOnTheGrid)
{
    // 300 x 150 shown 10 columns wide with 8 x 16 cells, at row 3 column 5.
    EXPECT_EQ(objectGeometry(8, 16, 5, 3, 10, PictureSize{300, 150}), (ObjectGeometry{32, 32, 82, 42, 80, 40}));
    // Truncated toward zero: 7 columns of 9 pixels, 100 x 33 -> 63 x 20.79.
    EXPECT_EQ(objectGeometry(9, 18, 1, 1, 7, PictureSize{100, 33}), (ObjectGeometry{0, 0, 65, 22, 63, 20}));
    // Unknown size: a square.
    EXPECT_EQ(objectGeometry(8, 16, 2, 2, 4, std::nullopt), (ObjectGeometry{8, 16, 34, 34, 32, 32}));
}

// A header may announce any size: beyond the bounds only the frame shows, a
// square no wider than the bound, and nothing is decoded.
TEST(ObjectGeometry, PicturesBeyondTheBoundsGetTheEmptyFrame)
{
    struct Case {
        const char* what;
        int cellWidth, widthCols;
        std::optional<PictureSize> size;
        ObjectGeometry expected;
    } cases[] = {
        {"1 x 65535 in 30 columns", 8, 30, PictureSize{1, 65535}, {0, 0, 242, 242, 240, 240, true}},
        {"65535 x 65535", 8, 30, PictureSize{65535, 65535}, {0, 0, 242, 242, 240, 240, true}},
        {"8192 x 8192: the bound itself, 64 Mpixels", 8, 30, PictureSize{8192, 8192}, {0, 0, 242, 242, 240, 240, true}},
        {"within the bounds, too tall once scaled", 8, 30, PictureSize{10, 400}, {0, 0, 242, 242, 240, 240, true}},
        {"the tallest that fits", 8, 30, PictureSize{240, 8192}, {0, 0, 242, 8194, 240, 8192, false}},
        {"too wide a window", 100, 255, std::nullopt, {0, 0, 8194, 8194, 8192, 8192, true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(objectGeometry(c.cellWidth, 16, 1, 1, c.widthCols, c.size), c.expected) << c.what;
    EXPECT_TRUE(pictureWithinBounds(4096, 8192));
    EXPECT_FALSE(pictureWithinBounds(8193, 1));
    EXPECT_FALSE(pictureWithinBounds(0, 1));
}

class ScreenValueTest : public TerminalTest {
protected:
    void SetUp() override
    {
        TerminalTest::SetUp();
        t.processScreenMessage(Bytes(t)({0x04, 0x40, 0x04, 0x11, 0x00, 0x08})({0x11, 2, 77})
                                   .text("  abcdef  ")({0x11, 24, 79}).text("yz")({0x04, 0x52, 0x00, 0x00}));
    }
};

TEST_F(ScreenValueTest, ReadAcrossTheRowEndAndTrimmed)
{
    struct Case {
        int row, col, length;
        std::string value;
    } cases[] = {
        {2, 79, 4, "abcd"},   // columns 79, 80, then row 3 from column 1
        {2, 77, 10, "abcdef"},
        {24, 79, 10, "yz"},   // stops at the end of the screen
        {30, 1, 5, ""},
        {2, 77, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(screenValue(t.screen, c.row, c.col, c.length), c.value) << c.row << "," << c.col;

    // A narrower usable area (a window) wraps at its own edge.
    t.screen.state.firstCol = 2;
    t.screen.state.lastCol = 79;
    EXPECT_EQ(screenValue(t.screen, 2, 79, 3), "ade") << "column 79, then row 3 from column 2";
}

TEST_F(ScreenValueTest, RequestTextIsHostBytesWithNullsAsBlanks)
{
    std::vector<uint8_t> text = requestText(t.screen, 5, 1, 3);
    EXPECT_EQ(text, (std::vector<uint8_t>{0x40, 0x40, 0x40})) << "nulls of a cleared screen";
    text = requestText(t.screen, 3, 1, 2);
    EXPECT_EQ(text, (std::vector<uint8_t>{t.tabpc['c'], t.tabpc['d']}));
}

GraphicObject withLines(std::string_view kind, std::vector<std::string> lines, std::string target = {})
{
    GraphicObject o;
    o.kind = std::string(kind);
    o.dataLines = std::move(lines);
    o.target = std::move(target);
    return o;
}

TEST(ObjectDocuments, ExactTextsWithScreenValuesUnescaped)
{
    GraphicObject word = withLines(kKindWord,
                                   {wordLine("NOM  ", "Dupont & <Fils>"), wordLine("VIDE", ""), "VILLE||Lyon   "},
                                   "/opt/zep/127.0.0.1/modeles/lettre \xC3\xA9t\xC3\xA9.ott");
    EXPECT_EQ(wordDocument(word),
              "<?xml version = \"1.0\" encoding = \"ISO-8859-1\"?><Word Visible=\"True\">"
              "<?NewDocument Template=\"/opt/zep/127.0.0.1/modeles/lettre \xE9t\xE9.ott\"?>"
              "<Variable Name=\"NOM\">Dupont & \x8B" "Fils></Variable><Variable Name=\"VIDE\"></Variable>"
              "<Variable Name=\"VILLE\">Lyon</Variable></Word>");

    GraphicObject chart = withLines(kKindChart, {chartLine("Label     ", "Nord", "Value     ", "1<2")});
    EXPECT_EQ(chartDocument(chart),
              "<?xml version = \"1.0\" encoding = \"UTF-8\" standalone = \"yes\"?><Graph><Style>Pie</Style>"
              "<Title>Test Graph</Title><MarksStyle>LabelPercent</MarksStyle>"
              "<Axis><AxisVisible>Yes</AxisVisible><LeftAxisTitle>Axe Vertical</LeftAxisTitle>"
              "<BottomAxisTitle>Axe Horizontal</BottomAxisTitle></Axis><BorderStyle>Sizeable</BorderStyle>"
              "<Top>Screen.Center</Top><Left>Screen.Center</Left>"
              "<Data><Label>Nord</Label><Value>1\x8B" "2</Value></Data></Graph>");

    GraphicObject excel = withLines(
        kKindExcel, {excelLine({{excelColumnName("label "), "R&D"}, {excelColumnName("qte"), "3"}})});
    EXPECT_EQ(excelDocument(excel),
              "<?xml version=\"1.0\"?><Excel><?AddDocument ?><Data><Label>R&D</Label><QTE>3</QTE></Data></Excel>");

    for (std::string_view kind : {kKindWord, kKindChart, kKindExcel}) {
        GraphicObject empty = withLines(kind, {});
        EXPECT_EQ(actionFor(empty, "/p").kind, ObjectAction::Kind::None) << kind << " without data lines";
    }
}

TEST(ObjectDocuments, ExcelColumnNames)
{
    struct Case {
        const char* raw;
        const char* name;
    } cases[] = {{"LABEL     ", "Label"}, {"value", "Value"}, {"Montant   ", "MONTANT"}, {"Labels", "LABELS"}};
    for (const Case& c : cases)
        EXPECT_EQ(excelColumnName(c.raw), c.name) << c.raw;
}

TEST(ObjectActions, DocrunGetsTheLetterAndTheDocumentInUtf8)
{
    GraphicObject o = withLines(kKindChart, {chartLine("Label", "R\xE9gion", "Value", "3")});
    ObjectAction a = actionFor(o, "/opt/zep");
    ASSERT_EQ(a.kind, ObjectAction::Kind::Document);
    ASSERT_EQ(a.argv.size(), 3u);
    EXPECT_EQ(a.argv[0], "/opt/zep/interne/docrun");
    EXPECT_EQ(a.argv[1], "c");
    EXPECT_EQ(a.argv[2], cp1252ToUtf8(chartDocument(o)));
    EXPECT_NE(a.argv[2].find("R\xC3\xA9gion"), std::string::npos);
    EXPECT_EQ(a.commandText, "c " + chartDocument(o));
}

TEST(ObjectActions, LinksAndPrograms)
{
    struct Case {
        const char* name;
        GraphicObject o;
        ObjectAction::Kind kind;
        std::string target;
        std::vector<std::string> argv;
    };
    auto obj = [](std::string_view kind, std::string target, std::string program = {}, std::string params = {}) {
        GraphicObject o;
        o.kind = std::string(kind);
        o.target = std::move(target);
        o.program = std::move(program);
        o.parameters = std::move(params);
        return o;
    };
    using K = ObjectAction::Kind;
    Case cases[] = {
        {"web without scheme", obj(kKindWeb, "www.example.org"), K::Open, "http://www.example.org", {}},
        {"https in mixed case", obj(kKindWeb, "HtTpS://x.fr/a"), K::Open, "HtTpS://x.fr/a", {}},
        {"http", obj(kKindWeb, "http://x.fr"), K::Open, "http://x.fr", {}},
        {"mail", obj(kKindMail, "mailto:a@b.fr"), K::Open, "mailto:a@b.fr", {}},
        {"file alone", obj(kKindShell, "/d/notice.txt"), K::Open, "/d/notice.txt", {}},
        {"program, target with a blank", obj(kKindShell, "/d/mon fichier.txt", "viewer"), K::Run, "",
         {"viewer", "/d/mon fichier.txt"}},
        {"program with parameters", obj(kKindShell, "/d/a\"b.txt", " viewer ", "--view -n 'deux mots'"), K::Run, "",
         {"viewer", "--view", "-n", "deux mots", "/d/a\"b.txt"}},
        {"parameters without target", obj(kKindShell, "", "viewer", "--view"), K::Run, "", {"viewer"}},
        {"nothing to open", obj(kKindShell, ""), K::None, "", {}},
        {"picture", obj(kKindImage, "/d/logo.jpg"), K::None, "", {}},
    };
    for (const Case& c : cases) {
        ObjectAction a = actionFor(c.o, "/p");
        EXPECT_EQ(a.kind, c.kind) << c.name;
        EXPECT_EQ(a.target, c.target) << c.name;
        EXPECT_EQ(a.argv, c.argv) << c.name;
    }
}

TEST(ObjectTable, SlotsByKindAndAnchor)
{
    ObjectTable t;
    EXPECT_EQ(t.takeSlot(kKindWeb, 3, 5), 0);
    EXPECT_EQ(t.takeSlot(kKindWeb, 3, 6), 1) << "another anchor";
    EXPECT_EQ(t.takeSlot(kKindWeb, 3, 5), 0) << "same anchor refills";
    EXPECT_EQ(t.takeSlot(kKindWord, 1, 1), 2);
    EXPECT_EQ(t.takeSlot(kKindWord, 9, 9), 2) << "one WOR object a screen";
    t[2].addDataLine("A||1");
    t[2].addDataLine("A||1");
    EXPECT_EQ(t[2].dataLines.size(), 1u);
    for (int i = 3; i < kObjectSlots; ++i)
        EXPECT_EQ(t.takeSlot(kKindImage, uint8_t(i), 1), i);
    EXPECT_EQ(t.takeSlot(kKindImage, 99, 1), -1) << "the 21st object is left out";
    EXPECT_EQ(t.takeSlot(kKindImage, 4, 1), 4) << "a known one still refills";

    t.show(0);
    t.reset();
    EXPECT_EQ(t.created(), kObjectSlots);
    EXPECT_EQ(t.next(), 0);
    for (int i = 0; i < t.created(); ++i) {
        EXPECT_FALSE(t[i].visible);
        EXPECT_TRUE(t[i].kind.empty());
        EXPECT_TRUE(t[i].dataLines.empty());
        EXPECT_FALSE(t[i].hintsOn);
    }
    EXPECT_EQ(t.takeSlot(kKindWeb, 3, 5), 0);
}

} // namespace

} // namespace zep::core::test
