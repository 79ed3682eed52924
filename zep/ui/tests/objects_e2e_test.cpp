// The graphical objects of the demo host's object page, end to end: placement on
// the grid, refills, resets, the fetch cache, confinement, the host's pictures in
// every mode, and what each double-click starts (captured through stand-in
// programs in a copied program folder).

#include "demohostfixture.h"

#include "zep/ui/Ufgif.h"

#include "common/text.h"
#include "zep/core/graphics/picturesize.h"

#include <QDesktopServices>
#include <QUrl>

#include <fstream>

#include <sys/stat.h>

using namespace zeptest;
namespace fs = std::filesystem;
using zep::core::GraphicObject;

namespace {

std::string readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeScript(const fs::path& path, const std::string& body)
{
    std::ofstream(path) << "#!/bin/sh\n" << body;
    fs::permissions(path, fs::perms::owner_all);
}

// Captures the URLs handed to the desktop.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    std::vector<QString> urls;
public slots:
    void open(const QUrl& url) { urls.push_back(url.toString()); }
};

class UiObjectsTest : public DemoHostFixture {
protected:
    void SetUp() override
    {
        DemoHostFixture::SetUp();
        // The program folder: the object pictures, and a docrun that writes down its arguments.
        fs::create_directories(dir / "interne");
        for (const char* p : {"web.gif", "email.gif", "shell.gif", "word.gif", "chart.gif", "excel.gif"})
            fs::copy_file(fs::path(ZEP_BIN_DIR) / "interne" / p, dir / "interne" / p);
        writeScript(dir / "interne/docrun", "printf '%s' \"$2\" > \"$(dirname \"$0\")/../docrun.$1\"\n");
        // Programs found on the PATH first: soffice (a SHE program) writes down its arguments.
        fs::create_directories(dir / "bin");
        writeScript(dir / "bin/soffice", "printf '%s\\n' \"$@\" > \"$(dirname \"$0\")/../soffice.args\"\n");
        oldPath = qgetenv("PATH");
        qputenv("PATH", QByteArray((dir / "bin").c_str()) + ":" + oldPath);
        qputenv("ZEP_OFFICE_PIPE", QByteArray("zep_test_") + QByteArray::number(::getpid()));
        state.profile.bureautique = false;
        for (const char* scheme : {"http", "mailto", "file"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &urls, "open");
    }
    void TearDown() override
    {
        for (const char* scheme : {"http", "mailto", "file"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        qputenv("PATH", oldPath);
        qunsetenv("ZEP_OFFICE_PIPE");
        DemoHostFixture::TearDown();
    }

    fs::path download() const { return dir / "cache/zep/127.0.0.1"; }
    zep::ui::ObjectWindows& windows() { return form->objectWindows(); }
    const zep::core::ObjectTable& table() { return form->graphics().objects(); }
    bool objectsShown(int count)
    {
        return waitFor([&] {
            if (!unlocked() || windows().count() != count)
                return false;
            for (int i = 0; i < count; ++i)
                if (table()[i].visible && !table()[i].pictureFile.empty() && !windows().window(i)->isVisible())
                    return false;
            return true;
        }, 15000);
    }
    // A key, then the host's whole answer: the demo host ends each answer with its
    // read, after the graphical messages.
    void press(Qt::Key key)
    {
        std::size_t before = server->inboundRecords().size();
        QTest::keyClick(form->view(), key);
        ASSERT_TRUE(waitFor([&] { return server->inboundRecords().size() > before; }, 15000));
        ASSERT_TRUE(waitFor([&] {
            return unlocked() && form->terminal().session.readMode != zep::core::ReadMode::None;
        }, 15000));
    }
    void openObjectPage()
    {
        toMenu();
        QTest::keyClick(form->view(), Qt::Key_5);
        press(Qt::Key_Return);
        ASSERT_NE(row(1).find("Objets graphiques"), std::string::npos) << row(1);
        ASSERT_TRUE(objectsShown(7));
    }
    // The answers of the client to the descriptions since the last call.
    std::vector<std::string> answers()
    {
        auto all = server->fetches();
        std::vector<std::string> out;
        for (std::size_t i = seen; i < all.size(); ++i)
            out.push_back(all[i].name + "=" + std::to_string(all[i].answer));
        seen = all.size();
        return out;
    }
    int slotOf(std::string_view kind) { return table().findKind(kind); }
    zep::ui::Tfgif* windowOf(std::string_view kind) { return windows().window(slotOf(kind)); }

    QByteArray oldPath;
    UrlCatcher urls;
    std::size_t seen = 0;
};

TEST_F(UiObjectsTest, EveryKindIsPlacedOnTheGridAndFollowsAResize)
{
    openObjectPage();
    struct Expected {
        std::string_view kind;
        int row, col, width;
        std::string picture;
    } expected[] = {
        {zep::core::kKindWeb, 3, 70, 4, (dir / "interne/web.gif").string()},
        {zep::core::kKindMail, 5, 70, 4, (dir / "interne/email.gif").string()},
        {zep::core::kKindShell, 10, 70, 4, (dir / "interne/shell.gif").string()},
        {zep::core::kKindImage, 19, 50, 20, (download() / "ZEP/IMAGES/logo.jpg").string()},
        {zep::core::kKindWord, 12, 70, 4, (dir / "interne/word.gif").string()},
        {zep::core::kKindChart, 16, 58, 4, (dir / "interne/chart.gif").string()},
        {zep::core::kKindExcel, 16, 64, 4, (dir / "interne/excel.gif").string()},
    };
    auto check = [&](const char* when) {
        const int cw = form->view()->cellWidth(), ch = form->view()->cellHeight();
        for (int slot = 0; slot < 7; ++slot) {
            const Expected& e = expected[slot];
            const GraphicObject& o = table()[slot];
            zep::ui::Tfgif* w = windows().window(slot);
            ASSERT_EQ(o.kind, e.kind) << when;
            EXPECT_EQ(std::tie(o.row, o.col, o.widthCols), std::tie(e.row, e.col, e.width)) << e.kind;
            EXPECT_EQ(o.pictureFile, e.picture) << e.kind;
            // Icons are 64 x 64 GIFs, the logo a 400 x 150 JPEG.
            zep::core::PictureSize size = e.kind == zep::core::kKindImage ? zep::core::PictureSize{400, 150}
                                                                          : zep::core::PictureSize{64, 64};
            ASSERT_EQ(w->pictureSize(), size) << e.kind;
            int imageW = cw * e.width, imageH = int(double(size.height) / size.width * imageW);
            EXPECT_EQ(w->geometry(), QRect((e.col - 1) * cw, (e.row - 1) * ch, imageW + 2, imageH + 2))
                << e.kind << " " << when;
            EXPECT_EQ(w->igif()->geometry(), QRect(1, 1, imageW, imageH)) << e.kind << " " << when;
            EXPECT_TRUE(w->isVisible()) << e.kind;
        }
    };
    check("first shown");
    EXPECT_EQ(windows().window(0)->toolTip().contains(QStringLiteral("www.qornet.fr")), true);
    EXPECT_EQ(readFile(download() / "ZEP/IMAGES/logo.jpg"), readFile(dir / "data/ifs/zep/objets/logo.jpg"));

    if (const char* shot = std::getenv("ZEP_SCREENSHOT_OBJECTS")) {
        form->resize(888, 625);
        QTest::qWait(300);
        form->grab().save(QString::fromLocal8Bit(shot));
    }

    const int before = form->view()->cellWidth();
    form->resize(form->width() * 3 / 2, form->height() * 3 / 2);
    ASSERT_TRUE(waitFor([&] { return form->view()->cellWidth() != before; }));
    QTest::qWait(100);
    check("after a resize");
}

TEST_F(UiObjectsTest, RefillsUseTheCacheAndLeavingResetsEverything)
{
    openObjectPage();
    EXPECT_EQ(answers(), (std::vector<std::string>{"ecran.jpg=1", "notice.txt=1", "logo.jpg=1", "lettre.ott=1"}));
    std::vector<zep::ui::Tfgif*> before;
    for (int i = 0; i < 7; ++i)
        before.push_back(windows().window(i));
    const unsigned fills = table()[0].fills;

    // F5: the same objects again fill the same slots; nothing has changed on the host.
    press(Qt::Key_F5);
    ASSERT_TRUE(objectsShown(7));
    EXPECT_EQ(answers(), (std::vector<std::string>{"ecran.jpg=0", "notice.txt=0", "logo.jpg=0", "lettre.ott=0"}));
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(windows().window(i), before[std::size_t(i)]) << "slot " << i;
    EXPECT_GT(table()[0].fills, fills);
    EXPECT_EQ(table()[slotOf(zep::core::kKindWord)].dataLines,
              (std::vector<std::string>{"NOM||Dupont et fils", "VILLE||Lyon"}))
        << "a line already there is not added again";

    // The logo changes on the host: it is sent again.
    {
        std::ofstream(dir / "data/ifs/zep/objets/logo.jpg", std::ios::app) << "fin";
    }
    press(Qt::Key_F5);
    ASSERT_TRUE(objectsShown(7));
    EXPECT_EQ(answers(), (std::vector<std::string>{"ecran.jpg=0", "notice.txt=0", "logo.jpg=1", "lettre.ott=0"}));
    EXPECT_EQ(readFile(download() / "ZEP/IMAGES/logo.jpg"), readFile(dir / "data/ifs/zep/objets/logo.jpg"));
    struct stat host {}, local {};
    ASSERT_EQ(::stat((dir / "data/ifs/zep/objets/logo.jpg").c_str(), &host), 0);
    ASSERT_EQ(::stat((download() / "ZEP/IMAGES/logo.jpg").c_str(), &local), 0);
    EXPECT_EQ(local.st_mtime, host.st_mtime);

    // F3: back to the menu; the host's reset hides and empties every object.
    press(Qt::Key_F3);
    ASSERT_NE(row(1).find("Menu principal"), std::string::npos);
    ASSERT_TRUE(waitFor([&] { return !windows().window(0)->isVisible(); }));
    EXPECT_EQ(table().next(), 0);
    for (int i = 0; i < windows().count(); ++i) {
        EXPECT_FALSE(windows().window(i)->isVisible()) << i;
        EXPECT_TRUE(table()[i].kind.empty()) << i;
        EXPECT_TRUE(table()[i].dataLines.empty()) << i;
    }
}

TEST_F(UiObjectsTest, EdgeCasesAreRefusedOrDropped)
{
    openObjectPage();
    answers();
    press(Qt::Key_F9);
    ASSERT_NE(row(1).find("Cas limites"), std::string::npos) << row(1);
    ASSERT_TRUE(waitFor([&] { return table().created() >= 3 && unlocked(); }));
    // The picture named with ".." is refused: nothing written, no picture shown.
    EXPECT_EQ(answers(), (std::vector<std::string>{"../../hors.jpg=0", "notice.txt=0", "haute.gif=1"}));
    EXPECT_FALSE(fs::exists(dir / "hors.jpg"));
    EXPECT_FALSE(fs::exists(dir.parent_path() / "hors.jpg"));
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        EXPECT_NE(entry.path().filename(), "hors.jpg") << entry.path();
    int image = slotOf(zep::core::kKindImage);
    ASSERT_GE(image, 0);
    EXPECT_TRUE(table()[image].pictureFile.empty());
    EXPECT_FALSE(windows().window(image)->isVisible());

    // The short file frame made the client forget the program named before it.
    const GraphicObject& shell = table()[slotOf(zep::core::kKindShell)];
    EXPECT_TRUE(shell.program.empty());
    EXPECT_EQ(shell.target, (download() / "ZEP/DOCS/notice.txt").string());
    windowOf(zep::core::kKindShell)->igifDblClick();
    ASSERT_TRUE(waitFor([&] { return !urls.urls.empty(); }));
    EXPECT_EQ(urls.urls.back(), QUrl::fromLocalFile(QString::fromStdString(shell.target)).toString());

    // A spreadsheet without columns has no line: its double-click starts nothing.
    ASSERT_TRUE(waitFor([&] { return windowOf(zep::core::kKindExcel)->isVisible(); }));
    EXPECT_TRUE(table()[slotOf(zep::core::kKindExcel)].dataLines.empty());
    QTest::mouseDClick(windowOf(zep::core::kKindExcel), Qt::LeftButton);
    QTest::qWait(500);
    EXPECT_FALSE(fs::exists(dir / "docrun.e"));
}

// 35 bytes announcing 1 x 65535 pixels, shown 30 columns wide: sized from the
// header that would be a window millions of pixels tall. Only the frame shows.
TEST_F(UiObjectsTest, ATallPictureShowsTheEmptyFrameInLittleMemory)
{
    openObjectPage();
    answers();
    // The peak of this process's memory counts from here.
    std::ofstream("/proc/self/clear_refs") << "5";
    press(Qt::Key_F9);
    ASSERT_NE(row(1).find("Cas limites"), std::string::npos) << row(1);
    const std::string tall = (download() / "ZEP/IMAGES/haute.gif").string();
    int slot = -1;
    ASSERT_TRUE(waitFor([&] {
        for (int i = 0; i < table().created(); ++i)
            if (table()[i].pictureFile == tall && windows().window(i) && windows().window(i)->isVisible())
                slot = i;
        return slot >= 0;
    }));
    EXPECT_EQ(fs::file_size(tall), 35u);
    zep::ui::Tfgif* w = windows().window(slot);
    EXPECT_EQ(w->pictureSize(), (zep::core::PictureSize{1, 65535}));
    EXPECT_FALSE(w->igif()->isVisible()) << "no picture in the frame";
    EXPECT_EQ(w->width(), 30 * form->view()->cellWidth() + 2);
    EXPECT_EQ(w->height(), w->width()) << "the empty frame is square";
    // Painted, in a window shown on screen.
    form->repaint();
    QImage shot = form->grab().toImage();
    QPoint corner = w->mapTo(form, QPoint(0, 0));
    EXPECT_EQ(shot.pixelColor(corner + QPoint(0, 5)), QColor(0, 255, 0)) << "the green frame";
    long peakKb = 0;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            peakKb = std::stol(line.substr(6));
    EXPECT_GT(peakKb, 0);
    EXPECT_LT(peakKb, 200 * 1024) << "peak memory in kB";
}

TEST_F(UiObjectsTest, ScreenAndSessionPicturesInEveryMode)
{
    openObjectPage();
    const std::string screen = (download() / "ZEP/ECRANS/ecran.jpg").string();
    const std::string session = (download() / "session.jpg").string();
    EXPECT_EQ(form->hostBackground(), screen);
    struct Step {
        Qt::Key key;
        int mode;
        bool screenSet;
        std::string shown;
    } steps[] = {
        {Qt::Key_F7, 1, true, screen},   // session picture only when there is no screen picture
        {Qt::Key_F8, 1, false, session}, // the screen picture removed: the session picture shows
        {Qt::Key_F7, 2, false, session}, // always the session picture
        {Qt::Key_F8, 2, true, session},  // a new screen picture stays behind it
        {Qt::Key_F7, 0, true, screen},   // the session picture removed
        {Qt::Key_F8, 0, false, ""},      // and the screen picture: the user's own
    };
    for (const Step& s : steps) {
        press(s.key);
        const auto& p = form->graphics().pictures();
        EXPECT_EQ(p.sessionMode, s.mode) << "after mode " << s.mode;
        EXPECT_EQ(p.screenPicture.empty(), !s.screenSet) << "mode " << s.mode;
        EXPECT_EQ(form->hostBackground(), s.shown) << "mode " << s.mode;
    }
    EXPECT_TRUE(form->view()->pictureOn) << "the user's picture is back";
}

TEST_F(UiObjectsTest, DoubleClicksStartTheirActions)
{
    openObjectPage();
    const std::string letter = (download() / "ZEP/MODELES/lettre.ott").string();
    struct Document {
        std::string_view kind;
        const char* letter;
        std::string xml; // windows-1252, as the object keeps it
    } documents[] = {
        {zep::core::kKindWord, "w",
         "<?xml version = \"1.0\" encoding = \"ISO-8859-1\"?><Word Visible=\"True\"><?NewDocument Template=\""
             + letter + "\"?><Variable Name=\"NOM\">Dupont et fils</Variable><Variable Name=\"VILLE\">Lyon</Variable>"
             "</Word>"},
        {zep::core::kKindChart, "c",
         "<?xml version = \"1.0\" encoding = \"UTF-8\" standalone = \"yes\"?><Graph><Style>Pie</Style>"
         "<Title>Test Graph</Title><MarksStyle>LabelPercent</MarksStyle><Axis><AxisVisible>Yes</AxisVisible>"
         "<LeftAxisTitle>Axe Vertical</LeftAxisTitle><BottomAxisTitle>Axe Horizontal</BottomAxisTitle></Axis>"
         "<BorderStyle>Sizeable</BorderStyle><Top>Screen.Center</Top><Left>Screen.Center</Left>"
         "<Data><Label>Nord</Label><Value>1200</Value></Data><Data><Label>Sud</Label><Value>800</Value></Data>"
         "<Data><Label>Est</Label><Value>650</Value></Data><Data><Label>Ouest</Label><Value>990</Value></Data>"
         "</Graph>"},
        {zep::core::kKindExcel, "e",
         "<?xml version=\"1.0\"?><Excel><?AddDocument ?>"
         "<Data><Label>Nord</Label><Value>1200</Value><Value>12</Value></Data>"
         "<Data><Label>Sud</Label><Value>800</Value><Value>8</Value></Data>"
         "<Data><Label>Est</Label><Value>650</Value><Value>5</Value></Data>"
         "<Data><Label>Ouest</Label><Value>990</Value><Value>9</Value></Data></Excel>"},
    };
    for (const Document& d : documents) {
        QTest::mouseDClick(windowOf(d.kind), Qt::LeftButton);
        fs::path out = dir / (std::string("docrun.") + d.letter);
        ASSERT_TRUE(waitFor([&] { return fs::exists(out) && !readFile(out).empty(); })) << d.letter;
        EXPECT_EQ(readFile(out), zep::cp1252ToUtf8(d.xml)) << d.letter;
        EXPECT_EQ(windowOf(d.kind)->commandText(), std::string(d.letter) + " " + d.xml);
    }

    QTest::mouseDClick(windowOf(zep::core::kKindWeb), Qt::LeftButton);
    QTest::mouseDClick(windowOf(zep::core::kKindMail), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return urls.urls.size() == 2; }));
    const std::string mail = "mailto:ventes@exemple.fr?CC=compta@exemple.fr&SUBJECT=Commande 4711"
                             "&BODY=Merci de confirmer la livraison.%0D%0A";
    EXPECT_EQ(table()[slotOf(zep::core::kKindMail)].target, mail);
    EXPECT_EQ(urls.urls[0], QStringLiteral("http://www.qornet.fr"));
    EXPECT_EQ(urls.urls[1], QUrl(QString::fromStdString(mail), QUrl::TolerantMode).toString());

    QTest::mouseDClick(windowOf(zep::core::kKindShell), Qt::LeftButton);
    // The shell makes the file before the program writes it.
    ASSERT_TRUE(waitFor([&] { return fs::exists(dir / "soffice.args") && !readFile(dir / "soffice.args").empty(); }));
    EXPECT_EQ(readFile(dir / "soffice.args"), "--view\n" + (download() / "ZEP/DOCS/notice.txt").string() + "\n");

    // A picture has no action.
    urls.urls.clear();
    QTest::mouseDClick(windowOf(zep::core::kKindImage), Qt::LeftButton);
    QTest::qWait(300);
    EXPECT_TRUE(urls.urls.empty());
}

TEST_F(UiObjectsTest, TheOfficeIsMadeReadyWhenALetterObjectIsShown)
{
    writeScript(dir / "interne/officewarm", "echo \"$ZEP_OFFICE_PIPE\" >> \"$(dirname \"$0\")/../officewarm.runs\"\n");
    state.profile.bureautique = true;
    openObjectPage();
    ASSERT_TRUE(waitFor([&] { return fs::exists(dir / "officewarm.runs"); }));
    press(Qt::Key_F5);
    QTest::qWait(300);
    EXPECT_EQ(readFile(dir / "officewarm.runs"), "zep_test_" + std::to_string(::getpid()) + "\n")
        << "started once, on the office's pipe";
}

TEST_F(UiObjectsTest, TheOfficeIsLeftAloneWhenTheProfileSaysSo)
{
    writeScript(dir / "interne/officewarm", "touch \"$(dirname \"$0\")/../officewarm.runs\"\n");
    openObjectPage();
    QTest::qWait(300);
    EXPECT_FALSE(fs::exists(dir / "officewarm.runs"));
}

} // namespace

#include "objects_e2e_test.moc"
