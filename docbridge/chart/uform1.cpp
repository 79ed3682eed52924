#include "docbridge/chart/uform1.h"

#include "docbridge/chart/uform2.h"

#include "common/decimal.h"
#include "common/text.h"

#include <QActionGroup>
#include <QBarSet>
#include <QLegend>
#include <QLegendMarker>
#include <QPieSlice>
#include <QCloseEvent>
#include <QColorDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

#include <algorithm>

namespace zep {

namespace {

constexpr int kDesignWidth = 739;
constexpr int kDesignHeight = 535;
constexpr int kToolBarHeight = 26;
constexpr int kTimerMs = 200;
constexpr int kRotationStep = 5;
constexpr int kPieRotation = 20;
constexpr int kExplodeOffset = 30;
// Beyond this many bars one colour serves them all (one bar set per point).
constexpr int kMaxBarColours = 64;
// The depth effect: an offset shadow of what the chart draws.
constexpr QPointF kDepthOffset(5, 5);
constexpr qreal kDepthBlur = 6;
constexpr int kDepthAlpha = 80;
constexpr int kPointSize = 10;

const char* const kSettingsOrganisation = "QORNET";
const char* const kSettingsApplication = "Orvane";
const char* const kSettingsGroup = "2.0/Graph";
const char* const kBitmapFilter = "Bitmaps (*.bmp)";

QString fromCp1252(const std::string& s) { return QString::fromStdString(cp1252ToUtf8(s)); }

// Duplicate category names would merge bars: later ones get invisible suffixes.
QStringList uniqueCategories(const std::vector<ChartPoint>& points)
{
    QStringList out;
    for (const auto& p : points) {
        QString c = fromCp1252(p.label);
        while (out.contains(c))
            c += QChar(0x200B);
        out << c;
    }
    return out;
}

} // namespace

TForm1::TForm1()
{
    setObjectName("Form1");
    setWindowTitle("VantaGraph");
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    separator_ = userDecimalSeparator();

    COMXML1.OnDocumentStart = [this](TCOMXMLDocument&) { COMXML1DocumentStart(); };
    COMXML1.OnElementEnd = [this](TCOMXMLDocument&, TCOMXMLElement& e) { COMXML1ElementEnd(e); };
    COMXML1.OnDocumentEnd = [this](TCOMXMLDocument&) { COMXML1DocumentEnd(); };

    Timer1 = new QTimer(this);
    Timer1->setInterval(kTimerMs);
    connect(Timer1, &QTimer::timeout, this, [this] {
        Series1->setPieStartAngle(Series1->pieStartAngle() + kRotationStep);
        Series1->setPieEndAngle(Series1->pieStartAngle() + 360);
    });

    buildChart();
    buildActions();
    buildMenus();
    buildToolBar();
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, this, &QWidget::close);
    resize(kDesignWidth, kDesignHeight);
    applyStyle();
}

TForm1::~TForm1()
{
    // A window never shown keeps the stored placement as it was.
    if (shown_)
        savePlacement();
}

int TForm1::execute(std::string_view xml)
{
    COMXML1.Clear();
    return COMXML1.Read("_VantaChart", xml) ? 0 : -1;
}

// ---- reader events ----

void TForm1::COMXML1DocumentStart()
{
    for (auto& s : doc_.series)
        s.clear();
    refreshSeries();
}

void TForm1::COMXML1ElementEnd(TCOMXMLElement& e)
{
    std::string text = e.Text();
    ChartStyle before = doc_.style;
    applyChartElement(doc_, e.Name(), text, separator_);
    std::string name = e.Name();
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    if (name == "style" || doc_.style != before)
        applyStyle();
    else if (name == "title")
        applyTitle();
    else if (name == "marksstyle")
        setMarksStyle(doc_.marksName);
    else if (name == "axisvisible" || name == "leftaxistitle" || name == "bottomaxistitle") {
        axisX_->setTitleText(fromCp1252(doc_.bottomAxisTitle));
        axisY_->setTitleText(fromCp1252(doc_.leftAxisTitle));
        refreshControls();
    }
}

void TForm1::COMXML1DocumentEnd()
{
    refreshSeries();
    FormShow();
    showModal();
}

// ---- showing ----

void TForm1::FormShow()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    QSize screenSize = screen ? screen->geometry().size() : QSize(kDesignWidth, kDesignHeight);

    QSettings key(kSettingsOrganisation, kSettingsApplication);
    key.beginGroup(kSettingsGroup);
    bool keyExists = !key.childKeys().isEmpty();
    if (keyExists) {
        bool okW = false, okH = false;
        int w = key.value("Width").toInt(&okW);
        int h = key.value("Height").toInt(&okH);
        if (okW && okH && w > 0 && h > 0)
            resize(w, h);
    }
    std::optional<std::string> top = doc_.top, left = doc_.left;
    bool storedTop = !top && key.contains("Top");
    bool storedLeft = !left && key.contains("Left");
    if (storedTop)
        top = key.value("Top").toString().toStdString();
    if (storedLeft)
        left = key.value("Left").toString().toStdString();
    // Nothing given and nothing stored: centred.
    auto y = placementFor(top.value_or("screen.center"), true, screenSize.height(), height());
    auto x = placementFor(left.value_or("screen.center"), false, screenSize.width(), width());
    if (!y || !x)
        throw ChartConversionError("position incorrecte");
    // A place stored for another screen must not hide the window.
    if (storedTop)
        y = std::clamp(*y, 0, std::max(0, screenSize.height() - height()));
    if (storedLeft)
        x = std::clamp(*x, 0, std::max(0, screenSize.width() - width()));

    Qt::WindowFlags flags = Qt::Window;
    if (stayOnTop())
        flags |= Qt::WindowStaysOnTopHint;
    if (doc_.border == "dialog") {
        flags |= Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
        setFixedSize(size());
        chartView_->setFrameStyle(QFrame::Box | QFrame::Plain);
    } else if (doc_.border == "sizeable") {
        chartView_->setFrameStyle(QFrame::Box | QFrame::Plain);
    } else {
        flags |= Qt::FramelessWindowHint;
        chartView_->setFrameStyle(QFrame::NoFrame);
    }
    setWindowFlags(flags);
    move(*x, *y);
    setWindowState(Qt::WindowNoState);
}

void TForm1::showModal()
{
    setWindowModality(Qt::ApplicationModal);
    show();
    shown_ = true;
    QEventLoop loop;
    connect(this, &TForm1::closed, &loop, &QEventLoop::quit);
    loop.exec();
}

void TForm1::closeEvent(QCloseEvent* e)
{
    Timer1->stop();
    e->accept();
    hide();
    emit closed();
}

void TForm1::savePlacement() const
{
    QSettings key(kSettingsOrganisation, kSettingsApplication);
    key.beginGroup(kSettingsGroup);
    key.setValue("Top", y());
    key.setValue("Left", x());
    key.setValue("Width", width());
    key.setValue("Height", height());
    key.sync();
}

// ---- building ----

void TForm1::buildChart()
{
    Chart1 = new QChart();
    Chart1->setObjectName("Chart1");
    Chart1->setBackgroundVisible(false); // the view paints the colour, so the depth shadow falls on it
    Chart1->setAnimationOptions(QChart::NoAnimation);
    Chart1->legend()->setAlignment(Qt::AlignRight);

    Series1 = new QPieSeries();
    Series1->setObjectName("Series1");
    Series1->setPieStartAngle(kPieRotation);
    Series1->setPieEndAngle(kPieRotation + 360);
    Series2 = new QStackedBarSeries();
    Series2->setObjectName("Series2");
    Series3 = new QLineSeries();
    Series3->setObjectName("Series3");
    Series3->setColor(Qt::blue);
    QImage point(kPointSize, kPointSize, QImage::Format_ARGB32_Premultiplied);
    point.fill(Qt::transparent);
    {
        QPainter p(&point);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::blue, 1.5));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(1, 1, kPointSize - 2, kPointSize - 2));
    }
    Series3->setLightMarker(point);
    Series3->setMarkerSize(kPointSize);
    Chart1->addSeries(Series1);
    Chart1->addSeries(Series2);
    Chart1->addSeries(Series3);

    axisX_ = new QBarCategoryAxis();
    axisY_ = new QValueAxis();
    for (QAbstractAxis* a : {static_cast<QAbstractAxis*>(axisX_), static_cast<QAbstractAxis*>(axisY_)}) {
        a->setTitleFont(QFont("Arial", 10));
        a->setTitleBrush(Qt::blue);
    }
    Chart1->addAxis(axisX_, Qt::AlignBottom);
    Chart1->addAxis(axisY_, Qt::AlignLeft);
    for (QAbstractSeries* s : {static_cast<QAbstractSeries*>(Series2), static_cast<QAbstractSeries*>(Series3)}) {
        s->attachAxis(axisX_);
        s->attachAxis(axisY_);
    }

    depthEffect_ = new QGraphicsDropShadowEffect();
    depthEffect_->setOffset(kDepthOffset);
    depthEffect_->setBlurRadius(kDepthBlur);
    depthEffect_->setColor(QColor(0, 0, 0, kDepthAlpha));
    Chart1->setGraphicsEffect(depthEffect_);

    chartView_ = new QChartView(Chart1, this);
    chartView_->setObjectName("ChartView1");
    chartView_->setRenderHint(QPainter::Antialiasing);
    chartView_->setBackgroundBrush(background_);
    chartView_->setFrameStyle(QFrame::NoFrame);
    chartView_->setContextMenuPolicy(Qt::CustomContextMenu);
    chartView_->viewport()->installEventFilter(this);
    chartView_->viewport()->setMouseTracking(false);
    connect(Chart1, &QChart::plotAreaChanged, this, [this] { refreshMarks(); });
    setCentralWidget(chartView_);
}

void TForm1::buildActions()
{
    auto make = [this](const char* name, const QString& text, bool checkable, bool checked) {
        auto* a = new QAction(text, this);
        a->setObjectName(name);
        a->setToolTip(text);
        a->setCheckable(checkable);
        a->setChecked(checked);
        return a;
    };
    PrintToolButton = make("PrintToolButton", "Print", false, false);
    PieToolButton = make("PieToolButton", "Pie", false, false);
    BarToolButton = make("BarToolButton", "Bar", false, false);
    LineToolButton = make("LineToolButton", "Line", false, false);
    TitleToolButton = make("TitleToolButton", "Title Visible", true, true);
    AxisToolButton = make("AxisToolButton", "Axis Visible", true, true);
    N3DToolButton = make("N3DToolButton", "3D", true, true);
    LegendToolButton = make("LegendToolButton", "Legend", true, true);
    AnimatedToolButton = make("AnimatedToolButton", "Animated", true, false);
    ExplodeBiggestToolButton = make("ExplodeBiggestToolButton", "Explode Biggest", true, false);
    ToolButton2 = make("ToolButton2", "Exit", false, false);

    Open1 = make("Open1", "Open ...", false, false);
    SaveAs1 = make("SaveAs1", "Save As ...", false, false);
    PrintSetup1 = make("PrintSetup1", "Print setup ...", false, false);
    Print1 = make("Print1", "Print", false, false);
    Exit1 = make("Exit1", "Exit", false, false);
    Pie1 = make("Pie1", "Pie", false, false);
    Bar1 = make("Bar1", "Bar", false, false);
    Line1 = make("Line1", "Line", false, false);
    Title1 = make("Title1", "Title", true, true);
    AxisVisible1 = make("AxisVisible1", "Axis Visible", true, true);
    N3D1 = make("N3D1", "3D", true, true);
    Legend1 = make("Legend1", "Legend", true, true);
    Animated1 = make("Animated1", "Animated", true, false);
    ExplodeBiggest1 = make("ExplodeBiggest1", "Explode Biggest", true, false);
    BackgroundColor1 = make("BackgroundColor1", "Background Color ...", false, false);
    StayonTop1 = make("StayonTop1", "Stay on Top", true, true);
    Exit2 = make("Exit2", "Exit", false, false);

    for (QAction* a : {PrintToolButton, Print1})
        connect(a, &QAction::triggered, this, [this] { printChart(); });
    connect(PrintSetup1, &QAction::triggered, this, [this] { printSetup(); });
    connect(Open1, &QAction::triggered, this, [this] { openPicture(); });
    connect(SaveAs1, &QAction::triggered, this, [this] { saveAs(); });
    connect(BackgroundColor1, &QAction::triggered, this, [this] { chooseBackground(); });
    for (QAction* a : {ToolButton2, Exit1, Exit2})
        connect(a, &QAction::triggered, this, &QWidget::close);
    for (QAction* a : {PieToolButton, Pie1})
        connect(a, &QAction::triggered, this, [this] { chooseStyle(ChartStyle::Pie); });
    for (QAction* a : {BarToolButton, Bar1})
        connect(a, &QAction::triggered, this, [this] { chooseStyle(ChartStyle::Bar); });
    for (QAction* a : {LineToolButton, Line1})
        connect(a, &QAction::triggered, this, [this] { chooseStyle(ChartStyle::Line); });
    for (QAction* a : {TitleToolButton, Title1})
        connect(a, &QAction::triggered, this, [this] {
            titleVisible_ = !titleVisible_;
            applyTitle();
            refreshControls();
        });
    for (QAction* a : {AxisToolButton, AxisVisible1})
        connect(a, &QAction::triggered, this, [this] {
            doc_.axisVisible = !doc_.axisVisible;
            refreshControls();
        });
    for (QAction* a : {N3DToolButton, N3D1})
        connect(a, &QAction::triggered, this, [this] {
            depth_ = !depth_;
            refreshControls();
        });
    for (QAction* a : {LegendToolButton, Legend1})
        connect(a, &QAction::triggered, this, [this] {
            legendVisible_ = !legendVisible_;
            refreshControls();
        });
    for (QAction* a : {AnimatedToolButton, Animated1})
        connect(a, &QAction::triggered, this, [this] { toggleAnimation(); });
    for (QAction* a : {ExplodeBiggestToolButton, ExplodeBiggest1})
        connect(a, &QAction::triggered, this, [this] { toggleExplode(); });
    connect(StayonTop1, &QAction::triggered, this, [this] { setStayOnTop(!stayOnTop()); });
}

void TForm1::buildMenus()
{
    QMenu* file = menuBar()->addMenu("File");
    file->addActions({Open1, SaveAs1, PrintSetup1, Print1, Exit1});
    styleMenu_ = menuBar()->addMenu("Style");
    styleMenu_->addActions({Pie1, Bar1, Line1});
    connect(styleMenu_, &QMenu::aboutToShow, this, [this] { refreshControls(); });
    optionsMenu_ = menuBar()->addMenu("Options");
    optionsMenu_->addAction(Title1);
    QMenu* marks = optionsMenu_->addMenu("Marks Style ...");
    marksGroup_ = new QActionGroup(this);
    const struct {
        MarksStyle style;
        const char* name;
    } items[] = {{MarksStyle::Value, "value"},         {MarksStyle::LabelValue, "labelvalue"},
                 {MarksStyle::Label, "label"},         {MarksStyle::LabelPercent, "labelpercent"},
                 {MarksStyle::Percent, "percent"},     {MarksStyle::None, "none"}};
    for (const auto& it : items) {
        QAction* a = marks->addAction(marksItemText(it.style));
        a->setCheckable(true);
        a->setData(QString(it.name));
        marksGroup_->addAction(a);
        connect(a, &QAction::triggered, this, [this, name = std::string(it.name)] { setMarksStyle(name); });
    }
    optionsMenu_->addActions({AxisVisible1, N3D1, Legend1, Animated1, ExplodeBiggest1, BackgroundColor1});
    connect(optionsMenu_, &QMenu::aboutToShow, this, [this] { refreshControls(); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->addActions({StayonTop1, Exit2});
    connect(chartView_, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        StayonTop1->setChecked(stayOnTop());
        PopupMenu1->popup(chartView_->viewport()->mapToGlobal(p));
    });
}

void TForm1::buildToolBar()
{
    ToolBar1 = addToolBar("ToolBar1");
    ToolBar1->setObjectName("ToolBar1");
    ToolBar1->setMovable(false);
    ToolBar1->setFixedHeight(kToolBarHeight);
    ToolBar1->setStyleSheet("QToolBar { background: white; border: 0; }");
    ToolBar1->addAction(PrintToolButton);
    ToolBar1->addSeparator();
    ToolBar1->addActions({PieToolButton, BarToolButton, LineToolButton});
    ToolBar1->addSeparator();
    ToolBar1->addActions({TitleToolButton, AxisToolButton, N3DToolButton, LegendToolButton, AnimatedToolButton,
                          ExplodeBiggestToolButton});
    ToolBar1->addSeparator();
    ToolBar1->addAction(ToolButton2);
}

// ---- state to chart ----

void TForm1::applyStyle()
{
    refreshSeries();
    refreshControls();
}

void TForm1::applyTitle()
{
    QString title = doc_.title ? fromCp1252(*doc_.title) : QString();
    if (doc_.title)
        setWindowTitle(title);
    Chart1->setTitle(titleVisible_ ? title : QString());
}

bool TForm1::axesShown() const { return doc_.axisVisible && doc_.style != ChartStyle::Pie; }
bool TForm1::depthShown() const { return depthEffect_->isEnabled(); }
bool TForm1::stayOnTop() const { return windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

void TForm1::refreshControls()
{
    ChartStyle st = doc_.style;
    bool pie = st == ChartStyle::Pie;
    for (QAction* a : {AxisToolButton, AxisVisible1})
        a->setEnabled(!pie);
    for (QAction* a : {PieToolButton, Pie1})
        a->setEnabled(st != ChartStyle::Pie);
    for (QAction* a : {BarToolButton, Bar1})
        a->setEnabled(st != ChartStyle::Bar);
    for (QAction* a : {LineToolButton, Line1})
        a->setEnabled(st != ChartStyle::Line);
    for (QAction* a : {LegendToolButton, AnimatedToolButton, ExplodeBiggestToolButton, Legend1, Animated1,
                       ExplodeBiggest1})
        a->setEnabled(pie);
    for (QAction* a : {TitleToolButton, Title1})
        a->setChecked(titleVisible_);
    for (QAction* a : {AxisToolButton, AxisVisible1})
        a->setChecked(doc_.axisVisible);
    for (QAction* a : {N3DToolButton, N3D1})
        a->setChecked(depth_);
    for (QAction* a : {LegendToolButton, Legend1})
        a->setChecked(legendVisible_);
    for (QAction* a : {AnimatedToolButton, Animated1})
        a->setChecked(Timer1->isActive());
    for (QAction* a : {ExplodeBiggestToolButton, ExplodeBiggest1})
        a->setChecked(explodeOffset_ > 0);
    MarksStyle ms = marksStyle();
    for (QAction* a : marksGroup_->actions())
        a->setChecked(marksStyleFromName(a->data().toString().toStdString()) == ms);

    axisX_->setVisible(axesShown());
    axisY_->setVisible(axesShown());
    Chart1->legend()->setVisible(legendVisible_);
    depthEffect_->setEnabled(depth_);
}

void TForm1::refreshSeries()
{
    MarksStyle ms = marksStyle();
    auto total = [](const std::vector<ChartPoint>& pts) {
        double t = 0;
        for (const auto& p : pts)
            t += p.value;
        return t;
    };

    // Pie
    Series1->clear();
    const auto& pie = doc_.series[seriesIndex(ChartStyle::Pie)];
    double pieTotal = total(pie);
    QPieSlice* biggest = nullptr;
    for (const auto& p : pie) {
        auto* slice = new QPieSlice(fromCp1252(markText(ms, p, pieTotal, separator_)), std::max(p.value, 0.0));
        slice->setLabelVisible(ms != MarksStyle::None);
        Series1->append(slice);
        if (!biggest || slice->value() > biggest->value())
            biggest = slice;
    }
    if (biggest && explodeOffset_ > 0) {
        biggest->setExploded(true);
        biggest->setExplodeDistanceFactor(explodeOffset_ / 200.0);
    }
    const auto pieMarkers = Chart1->legend()->markers(Series1);
    for (int i = 0; i < pieMarkers.size() && i < static_cast<int>(pie.size()); ++i)
        pieMarkers[i]->setLabel(QString::fromStdString(formatNumber(pie[static_cast<size_t>(i)].value, separator_)));

    // Bar: one set per point gives each bar its own colour.
    Series2->clear();
    const auto& bars = doc_.series[seriesIndex(ChartStyle::Bar)];
    const int n = static_cast<int>(bars.size());
    auto gradientSet = [](QBarSet* set, QColor c) {
        QLinearGradient g(0, 0, 1, 0);
        g.setCoordinateMode(QGradient::ObjectMode);
        g.setColorAt(0, c.lighter(150));
        g.setColorAt(1, c.darker(120));
        set->setBrush(g);
        set->setBorderColor(c.darker(150));
    };
    if (n <= kMaxBarColours) {
        for (int i = 0; i < n; ++i) {
            auto* set = new QBarSet(fromCp1252(bars[static_cast<size_t>(i)].label));
            for (int j = 0; j < n; ++j)
                *set << (i == j ? bars[static_cast<size_t>(i)].value : 0.0);
            gradientSet(set, QColor::fromHsv((i * 360 / std::max(n, 1) + 120) % 360, 200, 230));
            Series2->append(set);
        }
    } else {
        auto* set = new QBarSet(QString());
        for (const auto& p : bars)
            *set << p.value;
        gradientSet(set, Qt::green);
        Series2->append(set);
    }

    // Line
    const auto& line = doc_.series[seriesIndex(ChartStyle::Line)];
    QList<QPointF> pts;
    for (size_t i = 0; i < line.size(); ++i)
        pts << QPointF(static_cast<qreal>(i), line[i].value);
    Series3->replace(pts);

    // Axes follow the current series.
    const std::vector<ChartPoint>* cur = seriesOf(doc_, doc_.style);
    axisX_->clear();
    double lo = 0, hi = 1;
    if (cur && !cur->empty() && doc_.style != ChartStyle::Pie) {
        axisX_->append(uniqueCategories(*cur));
        for (const auto& p : *cur) {
            lo = std::min(lo, p.value);
            hi = std::max(hi, p.value);
        }
    }
    axisY_->setRange(lo, hi + (hi - lo) * 0.1);
    axisY_->applyNiceNumbers();

    // Only the current series shows in the legend.
    for (QAbstractSeries* s : Chart1->series()) {
        // The line has a single unnamed series: nothing to list.
        bool current = (s == Series1 && doc_.style == ChartStyle::Pie) ||
                       (s == Series2 && doc_.style == ChartStyle::Bar);
        for (QLegendMarker* m : Chart1->legend()->markers(s))
            m->setVisible(current);
    }
    refreshMarks();
}

// Marks of bars and line points: texts over the plot, placed from the values.
void TForm1::refreshMarks()
{
    for (auto* m : marks_)
        delete m;
    marks_.clear();
    MarksStyle ms = marksStyle();
    if (ms == MarksStyle::None || (doc_.style != ChartStyle::Bar && doc_.style != ChartStyle::Line))
        return;
    const auto& pts = doc_.series[seriesIndex(doc_.style)];
    double total = 0;
    for (const auto& p : pts)
        total += p.value;
    QAbstractSeries* series = doc_.style == ChartStyle::Bar ? static_cast<QAbstractSeries*>(Series2)
                                                            : static_cast<QAbstractSeries*>(Series3);
    for (size_t i = 0; i < pts.size(); ++i) {
        QPointF at = Chart1->mapToPosition(QPointF(static_cast<qreal>(i), pts[i].value), series);
        auto* item = new QGraphicsSimpleTextItem(fromCp1252(markText(ms, pts[i], total, separator_)), Chart1);
        QRectF r = item->boundingRect();
        item->setPos(at.x() - r.width() / 2, at.y() - r.height() - kPointSize / 2 - 2);
        marks_ << item;
    }
}

// ---- commands ----

void TForm1::chooseStyle(ChartStyle style)
{
    if (!switchChartStyle(doc_, style))
        return;
    applyStyle();
}

void TForm1::setMarksStyle(std::string_view name)
{
    std::string n(name);
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return std::tolower(c); });
    doc_.marksName = n;
    refreshSeries();
    refreshControls();
}

void TForm1::setStayOnTop(bool on)
{
    bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (visible)
        show();
    StayonTop1->setChecked(on);
}

template <class F> void TForm1::withoutStayOnTop(F f)
{
    bool was = stayOnTop();
    if (was)
        setStayOnTop(false);
    f();
    if (was)
        setStayOnTop(true);
}

void TForm1::toggleAnimation()
{
    if (Timer1->isActive())
        Timer1->stop();
    else
        Timer1->start();
    refreshControls();
}

void TForm1::toggleExplode()
{
    explodeOffset_ = explodeOffset_ <= 0 ? kExplodeOffset : 0;
    refreshSeries();
    refreshControls();
}

bool TForm1::saveChartBitmap(const QString& path)
{
    return chartView_->grab().save(path, "BMP");
}

void TForm1::saveAs()
{
    withoutStayOnTop([this] {
        QString path = QFileDialog::getSaveFileName(this, "Save As ...", QString(), kBitmapFilter);
        if (path.isEmpty())
            return;
        if (QFileInfo(path).suffix().isEmpty())
            path += ".bmp";
        if (!saveChartBitmap(path))
            QMessageBox::warning(this, " Erreur", QString::fromUtf8("Impossible d'enregistrer le fichier ") + path);
    });
}

void TForm1::openPicture()
{
    QString path;
    withoutStayOnTop([&] { path = QFileDialog::getOpenFileName(this, "Open ...", QString(), kBitmapFilter); });
    if (!path.isEmpty() && !showPicture(path))
        QMessageBox::warning(this, " Erreur", QString::fromUtf8("Impossible d'ouvrir l'image ") + path);
}

bool TForm1::showPicture(const QString& path)
{
    TForm2 Form2;
    if (!Form2.load(path))
        return false;
    QPoint corner = pos();
    hide();
    Form2.move(corner);
    Form2.exec();
    show();
    return true;
}

void TForm1::printChart()
{
    withoutStayOnTop([this] {
        QPrintDialog dialog(&printer_, this);
        if (dialog.exec() == QDialog::Accepted)
            printTo(printer_);
    });
}

void TForm1::printTo(QPrinter& printer)
{
    QPainter painter(&printer);
    QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    QRectF target(QPointF(0, 0), QSizeF(chartView_->size()).scaled(page.size(), Qt::KeepAspectRatio));
    // The view renders its scene: vector output, not a bitmap.
    chartView_->render(&painter, target, chartView_->viewport()->rect());
}

void TForm1::printSetup()
{
    withoutStayOnTop([this] {
        QPageSetupDialog dialog(&printer_, this);
        dialog.exec();
    });
}

void TForm1::chooseBackground()
{
    withoutStayOnTop([this] {
        QColor c = QColorDialog::getColor(background_, this, "Background Color ...");
        if (!c.isValid())
            return;
        background_ = c;
        chartView_->setBackgroundBrush(c);
        ToolBar1->setStyleSheet(QString("QToolBar { background: %1; border: 0; }").arg(c.name()));
    });
}

// ---- mouse on the chart ----

bool TForm1::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == chartView_->viewport()) {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
            dragging_ = static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton;
            break;
        case QEvent::MouseButtonRelease:
            dragging_ = false;
            break;
        case QEvent::MouseMove:
            if (dragging_ && windowHandle()) {
                dragging_ = false;
                windowHandle()->startSystemMove();
                return true;
            }
            break;
        case QEvent::MouseButtonDblClick:
            dragging_ = false;
            close();
            return true;
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, e);
}

} // namespace zep
