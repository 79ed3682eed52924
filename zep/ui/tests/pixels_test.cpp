// What the session window shows, read back from its pixels: the error line, the
// font refitted when the screen changes size, the background under the whole screen.

#include "fixture.h"

#include "zep/ui/picture.h"

#include <QImage>
#include <QImageReader>

#include <fstream>

using namespace zeptest;

namespace {

class UiPixelsTest : public SessionFixture {
protected:
    QImage shot()
    {
        QCoreApplication::processEvents();
        return form->view()->grab().toImage();
    }
    // Pixels of a cell rectangle that differ from the same rectangle in another picture.
    static int changed(const QImage& a, const QImage& b, const QRect& r)
    {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y))
                    ++n;
        return n;
    }
    // Pixels in the text colour of the normal attribute (green) inside a rectangle.
    static int green(const QImage& img, const QRect& r)
    {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                QColor c = img.pixelColor(x, y);
                if (c.green() > 150 && c.red() < 120 && c.blue() < 120)
                    ++n;
            }
        return n;
    }
    QRect rowRect(int row)
    {
        auto* v = form->view();
        return v->cellRect(row, 1).united(v->cellRect(row, form->terminal().screen.cols()));
    }
    // A screen of the geometry asked (CLEAR UNIT ALTERNATE 0x00 or 0x80) with "W" in the
    // last column of its first row and a read.
    void wideOrNarrow(uint8_t alternate, int lastCol)
    {
        hostSends(0, cat({{0x04, 0x20, alternate, 0x04, 0x11, 0x00, 0x00, 0x11, 0x01, uint8_t(lastCol)},
                          ebcdic("W"), {0x04, 0x52, 0x00, 0x00}}));
        ASSERT_TRUE(waitFor([&] { return unlocked() && form->terminal().screen.cols() == lastCol; }));
    }
};

TEST_F(UiPixelsTest, ErrorLineIsPaintedAndResetClearsIt)
{
    startSession();
    showEntryForm();
    const QImage before = shot();
    // The host answers with the error line and 0xFF: no new screen, keyboard back.
    hostSends(0, cat({{0x04, 0x21, 0x20}, ebcdic("0012 Valeur incorrecte")}));
    hostSends(0xFF);
    ASSERT_TRUE(waitFor([&] { return unlocked() && form->terminal().session.errorState; }));
    const QImage error = shot();
    QRect text = form->view()->cellRect(24, 2).united(form->view()->cellRect(24, 23));
    EXPECT_GT(green(error, text), 40) << "the message is drawn on row 24";
    EXPECT_EQ(changed(before, error, QRect(0, 0, error.width(), rowRect(23).bottom() + 1)), 0)
        << "the rest of the screen stays";

    ctrlKey(false); // Reset
    const QImage reset = shot();
    EXPECT_EQ(changed(before, reset, rowRect(24)), 0) << "the error line is gone";
}

TEST_F(UiPixelsTest, TheFontFollowsTheScreenBetween80And132Columns)
{
    startSession();
    showEntryForm();
    auto* view = form->view();
    const int narrowCell = view->cellWidth();
    ASSERT_GT(80 * narrowCell, view->width() * 9 / 10) << "the window is filled at first";

    wideOrNarrow(0x00, 132);
    QImage wide = shot();
    QRect last = view->cellRect(1, 132);
    EXPECT_LE(last.right(), view->width() - 1) << "column 132 inside the window";
    EXPECT_GT(green(wide, last), 3) << "its character drawn";
    EXPECT_LT(view->cellWidth(), narrowCell);

    wideOrNarrow(0x80, 80);
    QImage narrow = shot();
    EXPECT_EQ(view->cellWidth(), narrowCell) << "the text fills the window again";
    last = view->cellRect(1, 80);
    EXPECT_GT(last.right(), view->width() * 9 / 10);
    EXPECT_GT(green(narrow, last), 3);
}

TEST_F(UiPixelsTest, TheBackgroundPictureCoversTheWholeScreenArea)
{
    // A wide picture: scaled to the window's width it would stop well above the status bar.
    QImage picture(400, 100, QImage::Format_RGB32);
    picture.fill(QColor(200, 120, 40));
    const QString file = QString::fromStdString((dir / "fond.png").string());
    ASSERT_TRUE(picture.save(file));
    startSession();
    showEntryForm();
    auto* view = form->view();
    ASSERT_TRUE(view->loadPicture(file));
    view->pictureOn = true;
    view->renderScreen();
    QImage img = shot();
    for (QPoint p : {QPoint(3, img.height() - 3), QPoint(img.width() / 2, img.height() - 3),
                     QPoint(img.width() - 3, img.height() - 3)})
        EXPECT_EQ(img.pixelColor(p), QColor(200, 120, 40)) << p.x() << "," << p.y();
}

// Every format a host sends reads its size from the header, so it can be bounded.
TEST_F(UiPixelsTest, EachPictureFormatIsReadAtTheSizeItIsShown)
{
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(QColor(200, 120, 40));
    std::vector<QString> files{QString::fromStdString(std::string(ZEP_BIN_DIR) + "/interne/web.gif")};
    for (const char* format : {"jpg", "bmp", "ico", "png"}) {
        files.push_back(QString::fromStdString((dir / ("image." + std::string(format))).string()));
        ASSERT_TRUE(picture.save(files.back(), format)) << format;
    }
    for (const QString& file : files) {
        QSize natural = QImageReader(file).size();
        EXPECT_TRUE(natural.isValid()) << file.toStdString();
        EXPECT_EQ(zep::ui::readPicture(file).size(), natural) << file.toStdString();
        EXPECT_EQ(zep::ui::readPicture(file, QSize(10, 5)).size(), QSize(10, 5)) << file.toStdString();
    }
}

// The host's picture behind the screen: one announcing more than the bounds is
// never decoded; a tall narrow one within them is scaled only where it shows.
TEST_F(UiPixelsTest, BackgroundPicturesAreBoundedAndScaledOnlyWhereTheyShow)
{
    startSession();
    showEntryForm();
    auto* view = form->view();
    const QString tallGif = QString::fromStdString(std::string(ZEP_BIN_DIR) + "/demofiles/haute.gif");
    EXPECT_FALSE(view->loadPicture(tallGif)) << "1 x 65535 announced: refused from the header";

    // 1 x 8192: at the window's width it would be millions of rows tall.
    QImage tall(1, 8192, QImage::Format_RGB32);
    tall.fill(QColor(40, 90, 200));
    const QString file = QString::fromStdString((dir / "haute.png").string());
    ASSERT_TRUE(tall.save(file));
    std::ofstream("/proc/self/clear_refs") << "5";
    ASSERT_TRUE(view->loadPicture(file));
    view->pictureOn = true;
    view->renderScreen();
    QImage img = shot();
    EXPECT_EQ(img.pixelColor(3, img.height() - 3), QColor(40, 90, 200));
    EXPECT_EQ(img.pixelColor(img.width() - 3, 3), QColor(40, 90, 200));
    long peakKb = 0;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            peakKb = std::stol(line.substr(6));
    EXPECT_LT(peakKb, 200 * 1024) << "peak memory in kB";
}

} // namespace
