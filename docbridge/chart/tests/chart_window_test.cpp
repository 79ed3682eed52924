// The chart library's export driven in-process on Qt's offscreen platform.

#include "docbridge/chart/uform1.h"
#include "docbridge/docrun/export.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QBarSet>
#include <QPieSlice>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPrinter>
#include <QImage>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdlib>
#include <functional>

using namespace zep;

namespace {

// What the terminal writes for a chart object with three data rows.
std::string zepChart(const std::string& dataLines)
{
    return "<?xml version = \"1.0\" encoding = \"UTF-8\" standalone = \"yes\"?><Graph><Style>Pie</Style>"
           "<Title>Test Graph</Title><MarksStyle>LabelPercent</MarksStyle>"
           "<Axis><AxisVisible>Yes</AxisVisible><LeftAxisTitle>Axe Vertical</LeftAxisTitle>"
           "<BottomAxisTitle>Axe Horizontal</BottomAxisTitle></Axis><BorderStyle>Sizeable</BorderStyle>"
           "<Top>Screen.Center</Top><Left>Screen.Center</Left>" +
           dataLines + "</Graph>";
}
const std::string kThreeRows = "<Data><Label>Nord</Label><Value>10</Value></Data>"
                               "<Data><Label>R&D</Label><Value>30</Value></Data>"
                               "<Data><Label>Sud \xE9t\xE9</Label><Value>60</Value></Data>";

class ChartWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("LC_ALL", "C", 1);
        static int argc = 1;
        static char name[] = "chart_tests";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
    }
    void SetUp() override
    {
        ASSERT_TRUE(settingsDir_.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir_.path());
    }

    // Runs the export; inspect is called once the chart window is up, then the window is closed.
    int run(const std::string& xml, std::function<void(TForm1&)> inspect = {})
    {
        shown_ = false;
        QTimer poll;
        QElapsedTimer clock;
        clock.start();
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* form = qobject_cast<TForm1*>(w);
                if (!form || !form->isVisible())
                    continue;
                poll.stop();
                shown_ = true;
                if (inspect)
                    inspect(*form);
                form->close();
                return;
            }
            if (clock.elapsed() > 60000) {
                ADD_FAILURE() << "the chart window did not appear";
                poll.stop();
            }
        });
        poll.start(10);
        return ExecuteXMLDocument(xml.c_str());
    }

    QPoint centred(QSize size) const
    {
        QSize screen = QGuiApplication::primaryScreen()->geometry().size();
        return {screen.width() / 2 - size.width() / 2, screen.height() / 2 - size.height() / 2};
    }

    static QApplication* app_;
    QTemporaryDir settingsDir_;
    bool shown_ = false;
};
QApplication* ChartWindow::app_ = nullptr;

QString checkedMarksItem(TForm1& form)
{
    for (auto* group : form.findChildren<QActionGroup*>())
        if (QAction* a = group->checkedAction())
            return a->text();
    return {};
}

TEST_F(ChartWindow, ZepDocumentGivesLabelledPie)
{
    int result = run(zepChart(kThreeRows), [&](TForm1& f) {
        EXPECT_EQ(f.windowTitle(), "Test Graph");
        EXPECT_EQ(f.chart()->title(), "Test Graph");
        ASSERT_EQ(f.pieSeries()->count(), 3);
        QStringList labels;
        for (QPieSlice* s : f.pieSeries()->slices()) {
            labels << s->label();
            EXPECT_TRUE(s->isLabelVisible());
        }
        EXPECT_EQ(labels, QStringList({"Nord 10 %", "R&D 30 %", QString::fromUtf8("Sud été 60 %")}));
        EXPECT_EQ(checkedMarksItem(f), "Label + Percentage");
        EXPECT_FALSE(f.axesShown());
        EXPECT_FALSE(f.windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_EQ(f.pos(), centred(f.size()));
        EXPECT_TRUE(f.findChild<QAction*>("AxisToolButton")->isChecked());
        EXPECT_FALSE(f.findChild<QAction*>("AxisToolButton")->isEnabled());
        EXPECT_FALSE(f.findChild<QAction*>("PieToolButton")->isEnabled());
    });
    EXPECT_TRUE(shown_);
    EXPECT_EQ(result, 0);
}

TEST_F(ChartWindow, PointsAndLabels)
{
    const struct {
        const char* what;
        std::string data;
        QStringList labels;
    } cases[] = {
        {"value without a label takes its own text",
         "<Data><Value>5</Value></Data><Data><Label>x</Label><Value>15</Value></Data>",
         {"5 25 %", "x 75 %"}},
        {"data items with other names are ignored",
         "<Data><Libelle>Nord</Libelle><Montant>10</Montant></Data>", {}},
        {"an unknown style receives no point",
         "<Style>Donut</Style><Data><Label>a</Label><Value>1</Value></Data>", {}},
    };
    for (const auto& c : cases) {
        int result = run(zepChart(c.data), [&](TForm1& f) {
            QStringList labels;
            for (QPieSlice* s : f.pieSeries()->slices())
                labels << s->label();
            EXPECT_EQ(labels, c.labels) << c.what;
        });
        EXPECT_TRUE(shown_) << c.what;
        EXPECT_EQ(result, 0) << c.what;
    }
}

TEST_F(ChartWindow, PieToBarKeepsThePoints)
{
    run(zepChart(kThreeRows), [&](TForm1& f) {
        f.chooseStyle(ChartStyle::Bar);
        EXPECT_EQ(f.pieSeries()->count(), 0);
        ASSERT_EQ(f.barSeries()->count(), 3);
        EXPECT_EQ(f.barSeries()->barSets()[1]->label(), "R&D");
        EXPECT_EQ(f.barSeries()->barSets()[1]->at(1), 30);
        EXPECT_TRUE(f.axesShown());
        EXPECT_FALSE(f.findChild<QAction*>("BarToolButton")->isEnabled());
        EXPECT_TRUE(f.findChild<QAction*>("PieToolButton")->isEnabled());
        EXPECT_FALSE(f.findChild<QAction*>("LegendToolButton")->isEnabled());
        f.chooseStyle(ChartStyle::Bar);
        EXPECT_EQ(f.barSeries()->count(), 3);
        f.chooseStyle(ChartStyle::Line);
        EXPECT_EQ(f.barSeries()->count(), 0);
        EXPECT_EQ(f.lineSeries()->count(), 3);
        f.chooseStyle(ChartStyle::Pie);
        ASSERT_EQ(f.pieSeries()->count(), 3);
        EXPECT_EQ(f.pieSeries()->slices()[2]->value(), 60);
    });
}

TEST_F(ChartWindow, ToolbarToggles)
{
    run(zepChart(kThreeRows), [&](TForm1& f) {
        QAction* explode = f.findChild<QAction*>("ExplodeBiggestToolButton");
        explode->trigger();
        EXPECT_EQ(f.explodeOffset(), 30);
        EXPECT_TRUE(explode->isChecked());
        EXPECT_TRUE(f.pieSeries()->slices()[2]->isExploded());
        EXPECT_FALSE(f.pieSeries()->slices()[0]->isExploded());
        explode->trigger();
        EXPECT_EQ(f.explodeOffset(), 0);
        EXPECT_FALSE(explode->isChecked());

        f.findChild<QAction*>("N3DToolButton")->trigger();
        EXPECT_FALSE(f.depthShown());
        f.findChild<QAction*>("N3D1")->trigger();
        EXPECT_TRUE(f.depthShown());
        EXPECT_TRUE(f.findChild<QAction*>("N3DToolButton")->isChecked());

        f.findChild<QAction*>("TitleToolButton")->trigger();
        EXPECT_EQ(f.chart()->title(), "");
        f.setMarksStyle("Value");
        EXPECT_EQ(f.pieSeries()->slices()[0]->label(), "10");
        EXPECT_EQ(checkedMarksItem(f), "Value");

        f.setStayOnTop(false);
        EXPECT_FALSE(f.stayOnTop());
        EXPECT_TRUE(f.isVisible());
    });
}

TEST_F(ChartWindow, FailuresShowNoWindow)
{
    const struct {
        const char* what;
        std::string xml;
    } cases[] = {
        {"bad number", zepChart("<Data><Label>a</Label><Value>1,5</Value></Data>")},
        {"bad top", "<Graph><Style>Pie</Style><Top>milieu</Top><Value>1</Value></Graph>"},
        {"syntax error", "<Graph><Style>Pie</Style><Value>1</Valeur></Graph>"},
        {"root not closed", "<Graph><Style>Pie</Style>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.xml), -1) << c.what;
        EXPECT_FALSE(shown_) << c.what;
    }
}

TEST_F(ChartWindow, PlacementIsSavedAndUsedNextTime)
{
    const std::string data = "<Style>Bar</Style><Value>1</Value>";
    run("<Graph><Top>40</Top><Left>50</Left><BorderStyle>none</BorderStyle>" + data + "</Graph>", [&](TForm1& f) {
        EXPECT_EQ(f.pos(), QPoint(50, 40));
        EXPECT_TRUE(f.windowFlags().testFlag(Qt::FramelessWindowHint));
        f.resize(600, 450);
        f.move(70, 80);
    });
    ASSERT_TRUE(shown_);
    run("<Graph>" + data + "</Graph>", [&](TForm1& f) {
        EXPECT_EQ(f.size(), QSize(600, 450));
        EXPECT_EQ(f.pos(), QPoint(70, 80));
    });
    ASSERT_TRUE(shown_);
    // A failed document leaves the stored placement alone.
    EXPECT_EQ(run("<Graph><Value>x</Value></Graph>"), -1);
    run("<Graph><Top>Screen.Center</Top><Left>Screen.Right</Left>" + data + "</Graph>", [&](TForm1& f) {
        EXPECT_EQ(f.size(), QSize(600, 450));
        QSize screen = QGuiApplication::primaryScreen()->geometry().size();
        EXPECT_EQ(f.pos(), QPoint(screen.width() - 600, centred(f.size()).y()));
    });
}

TEST_F(ChartWindow, FirstChartWithoutPlacementIsCentred)
{
    EXPECT_EQ(run("<Graph><Style>Line</Style><Value>1</Value></Graph>",
                  [&](TForm1& f) { EXPECT_EQ(f.pos(), centred(f.size())); }),
              0);
    EXPECT_TRUE(shown_);
}

TEST_F(ChartWindow, BitmapHasTheChartSize)
{
    QTemporaryDir dir;
    QString path = dir.filePath("graph.bmp");
    QSize chartSize;
    run(zepChart(kThreeRows), [&](TForm1& f) {
        f.resize(640, 500);
        chartSize = f.chartView()->size();
        EXPECT_TRUE(f.saveChartBitmap(path));
    });
    QImage saved(path, "BMP");
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.size(), chartSize);
    EXPECT_LT(chartSize.height(), 500); // the toolbar and menus are not in it
}

TEST_F(ChartWindow, PictureWindowTakesTheChartsPlace)
{
    QTemporaryDir dir;
    QString path = dir.filePath("photo.bmp");
    QImage picture(123, 45, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(path, "BMP"));
    run(zepChart(kThreeRows), [&](TForm1& f) {
        f.move(30, 40);
        bool seen = false;
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->inherits("zep::TForm2") && w->isVisible()) {
                    seen = true;
                    EXPECT_EQ(w->size(), QSize(123, 45));
                    EXPECT_EQ(w->windowTitle(), path);
                    EXPECT_EQ(w->pos(), QPoint(30, 40));
                    EXPECT_FALSE(f.isVisible());
                    w->close();
                }
            }
        });
        EXPECT_TRUE(f.showPicture(path));
        EXPECT_TRUE(seen);
        EXPECT_TRUE(f.isVisible());
        EXPECT_FALSE(f.showPicture(dir.filePath("missing.bmp")));
    });
}

TEST_F(ChartWindow, PrintsToAPdfFile)
{
    QTemporaryDir dir;
    QString path = dir.filePath("graph.pdf");
    run(zepChart(kThreeRows), [&](TForm1& f) {
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        f.printTo(printer);
    });
    QFile pdf(path);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    EXPECT_GT(pdf.size(), 1000);
}

TEST_F(ChartWindow, StoredPlaceIsKeptOnTheScreen)
{
    {
        QSettings key("QORNET", "Orvane");
        key.beginGroup("2.0/Graph");
        key.setValue("Top", 5000);
        key.setValue("Left", -900);
        key.setValue("Width", 300);
        key.setValue("Height", 200);
    }
    run("<Graph><Style>Pie</Style><Value>1</Value></Graph>", [&](TForm1& f) {
        QSize screen = QGuiApplication::primaryScreen()->geometry().size();
        EXPECT_EQ(f.size(), QSize(300, 200));
        EXPECT_EQ(f.pos(), QPoint(0, screen.height() - 200));
    });
    EXPECT_TRUE(shown_);
}

} // namespace
