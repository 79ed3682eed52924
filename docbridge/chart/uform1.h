#pragma once
// The chart window: built from a chart document, shown modally at its end.

#include "docbridge/chart/chartdoc.h"
#include "docbridge/xmlreader/comxml.h"

#include <QMainWindow>
#include <QPrinter>
#include <QBarCategoryAxis>
#include <QChartView>
#include <QLineSeries>
#include <QPieSeries>
#include <QStackedBarSeries>
#include <QValueAxis>

#include <memory>
#include <string_view>

class QActionGroup;
class QEventLoop;
class QGraphicsDropShadowEffect;
class QMenu;
class QTimer;
class QToolBar;

namespace zep {

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    TForm1();
    ~TForm1() override;

    // Reads the document through the XML reader; at its end the window is placed
    // and shown modally. 0 when the document was read to its end, -1 otherwise.
    int execute(std::string_view xml);

    const ChartSettings& settings() const { return doc_; }
    MarksStyle marksStyle() const { return marksStyleFromName(doc_.marksName); }
    QChart* chart() const { return Chart1; }
    QChartView* chartView() const { return chartView_; }
    QPieSeries* pieSeries() const { return Series1; }
    QStackedBarSeries* barSeries() const { return Series2; }
    QLineSeries* lineSeries() const { return Series3; }
    bool axesShown() const;
    bool depthShown() const;
    bool stayOnTop() const;
    int explodeOffset() const { return explodeOffset_; }

    // User commands.
    void chooseStyle(ChartStyle style);
    void setMarksStyle(std::string_view name);
    void setStayOnTop(bool on);
    bool saveChartBitmap(const QString& path);
    // The chart window gives way to the picture window until that one is closed.
    // False when the file is not a picture.
    bool showPicture(const QString& path);
    // Renders the chart on a page of the printer, keeping its proportions.
    void printTo(QPrinter& printer);
    // Writes Top, Left, Width and Height to the settings key.
    void savePlacement() const;

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Reader events.
    void COMXML1DocumentStart();
    void COMXML1ElementEnd(TCOMXMLElement& e);
    void COMXML1DocumentEnd();
    // Placement and border from the document or the settings key; throws ChartConversionError.
    void FormShow();
    void showModal();

    void buildActions();
    void buildMenus();
    void buildToolBar();
    void buildChart();
    void applyStyle();
    void refreshSeries();
    void refreshMarks();
    void refreshControls();
    void applyTitle();

    void openPicture();
    void saveAs();
    void printChart();
    void printSetup();
    void chooseBackground();
    void toggleExplode();
    void toggleAnimation();
    template <class F> void withoutStayOnTop(F f);

    ChartSettings doc_;
    TCOMXML COMXML1;
    char separator_ = '.';
    bool titleVisible_ = true;
    bool legendVisible_ = true;
    bool depth_ = true;
    int explodeOffset_ = 0;
    bool dragging_ = false;
    bool shown_ = false;
    QColor background_ = Qt::white;

    QChart* Chart1 = nullptr;
    QChartView* chartView_ = nullptr;
    QPieSeries* Series1 = nullptr;
    QStackedBarSeries* Series2 = nullptr;
    QLineSeries* Series3 = nullptr;
    QBarCategoryAxis* axisX_ = nullptr;
    QValueAxis* axisY_ = nullptr;
    QGraphicsDropShadowEffect* depthEffect_ = nullptr;
    QList<QGraphicsSimpleTextItem*> marks_;
    QToolBar* ToolBar1 = nullptr;
    QTimer* Timer1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QPrinter printer_;

    // Toolbar buttons and menu items.
    QAction *PrintToolButton, *PieToolButton, *BarToolButton, *LineToolButton, *TitleToolButton, *AxisToolButton,
        *N3DToolButton, *LegendToolButton, *AnimatedToolButton, *ExplodeBiggestToolButton, *ToolButton2;
    QAction *Open1, *SaveAs1, *PrintSetup1, *Print1, *Exit1;
    QAction *Pie1, *Bar1, *Line1;
    QAction *Title1, *AxisVisible1, *N3D1, *Legend1, *Animated1, *ExplodeBiggest1, *BackgroundColor1;
    QAction *StayonTop1, *Exit2;
    QActionGroup* marksGroup_ = nullptr;
    QMenu* styleMenu_ = nullptr;
    QMenu* optionsMenu_ = nullptr;
};

} // namespace zep
