#include "screenview.h"

#include "picture.h"

#include "common/text.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QPaintEvent>
#include <QPainter>

#include <array>

namespace zep::ui {

namespace {

constexpr int kMaxFontSize = 100;
constexpr int kMinFontSize = 2;
constexpr uint32_t kGridFrame = 0xFFFF00;   // Windows colours
constexpr uint32_t kWindowFrame = 0xFF0000;
constexpr uint32_t kFieldFrame = 0x0000FF;
constexpr int kFramePen = 2;

// Attributes that underline what follows them.
bool underlines(uint8_t a)
{
    uint8_t low = a & 0x07;
    return core::isAttribute(a) && low >= 4 && low <= 6;
}

const std::array<QString, 256>& glyphs()
{
    static const std::array<QString, 256> table = [] {
        std::array<QString, 256> t;
        for (int i = 0; i < 256; ++i)
            t[i] = QString(QChar(char16_t(cp1252ToUnicode(uint8_t(i)))));
        return t;
    }();
    return table;
}

} // namespace

QColor fromBgr(uint32_t v) { return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); }
uint32_t toBgr(const QColor& c) { return uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16); }

ScreenView::ScreenView(const core::Terminal& term, const core::Selection& selection, const AttrTable& attributes,
                       QWidget* parent)
    : QWidget(parent), term_(term), selection_(selection), attributes_(attributes)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    QFont f(QStringLiteral("Courier New"));
    f.setStyleHint(QFont::TypeWriter);
    f.setBold(true);
    setBaseFont(f);
}

void ScreenView::setBaseFont(const QFont& f)
{
    font_ = f;
    font_.setFixedPitch(true);
    font_.setKerning(false);
    font_.setStyleStrategy(QFont::PreferAntialias);
    QFontMetrics fm(font_);
    cellW_ = std::max(1, fm.horizontalAdvance(QLatin1Char('A')));
    cellH_ = std::max(1, fm.height());
    ascent_ = fm.ascent();
    rawFont_ = QRawFont::fromFont(font_);
    for (int i = 0; i < 256; ++i) {
        QList<quint32> g = rawFont_.isValid() ? rawFont_.glyphIndexesForString(glyphs()[i]) : QList<quint32>();
        glyphIndex_[std::size_t(i)] = g.size() == 1 ? g[0] : 0;
    }
    if (cellSize)
        cellSize(cellW_, cellH_);
}

bool ScreenView::loadPicture(const QString& path)
{
    QImage img = readPicture(path);
    if (img.isNull())
        return false;
    picture_ = img.convertToFormat(QImage::Format_RGB32);
    scaledPicture_ = QImage();
    return true;
}

void ScreenView::fitFont()
{
    const int rows = term_.screen.rows(), cols = term_.screen.cols();
    QFont f = font_;
    int size = kMaxFontSize;
    for (; size >= kMinFontSize; --size) {
        f.setPointSize(size);
        QFontMetrics fm(f);
        int w = fm.horizontalAdvance(QLatin1Char('A')), h = fm.height();
        if (cols * w <= width() && rows * h <= height())
            break;
    }
    if (size < kMinFontSize) {
        f.setPointSize(kMinFontSize);
        setBaseFont(f);
        font_.setPointSize(1);
        return;
    }
    setBaseFont(f);
}

const AttrEntry& ScreenView::entryFor(uint8_t a) const
{
    const AttrTable& t = builtinColours ? builtinAttrTable() : attributes_;
    return t[(a - core::kAttrFirst) & 0x1F];
}

void ScreenView::selectAttribute(uint8_t a)
{
    nonDisplay_ = false;
    bgFlag_ = false;
    underline_ = false;
    if (!core::isAttribute(a))
        a = core::kAttrNormal;
    if (core::isNonDisplay(a)) {
        text_ = Qt::black;
        nonDisplay_ = true;
        return;
    }
    const AttrEntry& e = entryFor(a);
    text_ = fromBgr(e.text);
    fieldBg_ = fromBgr(e.background);
    bgFlag_ = e.backgroundFlag != 0;
    underline_ = underlines(a);
}

QRect ScreenView::cellRect(int row, int col) const
{
    return QRect((col - 1) * cellW_, (row - 1) * cellH_, cellW_, cellH_);
}

core::Cell ScreenView::cellAt(QPoint pos) const
{
    return {pos.y() / cellH_ + 1, pos.x() / cellW_ + 1};
}

void ScreenView::rebuildBackground()
{
    QSize size = this->size().expandedTo(QSize(1, 1));
    clean_ = QImage(size, QImage::Format_RGB32);
    clean_.fill(Qt::black);
    if (pictureOn && !picture_.isNull()) {
        // Client width, height keeping the picture's proportions, anchored top-left; when
        // that leaves a band below, the client height decides and the right side is cut.
        const qint64 pw = std::max(1, picture_.width()), ph = std::max(1, picture_.height());
        qint64 w = size.width();
        qint64 h = w * ph / pw;
        if (h < size.height()) {
            h = size.height();
            w = std::max<qint64>(1, h * pw / ph);
        }
        // Only what the window shows is scaled: a tall narrow picture scaled whole
        // would take millions of rows.
        const QSize shown(int(std::min<qint64>(w, size.width())), int(std::min<qint64>(h, size.height())));
        const QSize source(int(std::clamp<qint64>(shown.width() * pw / w, 1, pw)),
                           int(std::clamp<qint64>(shown.height() * ph / h, 1, ph)));
        if (scaledPicture_.size() != shown || scaledSource_ != source) {
            scaledPicture_ = picture_.copy(QRect(QPoint(0, 0), source))
                                 .scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            scaledSource_ = source;
        }
        QPainter p(&clean_);
        p.drawImage(0, 0, scaledPicture_);
    }
}

void ScreenView::underlineCells(QPainter& p, int left, int right, int top)
{
    QFontMetrics fm(font_);
    p.fillRect(QRect(left, top + ascent_ + fm.underlinePos(), right - left, std::max(1, fm.lineWidth())), text_);
}

void ScreenView::drawChar(QPainter& p, int row, int col, uint8_t pc)
{
    QRect r = cellRect(row, col);
    p.setPen(text_);
    p.drawText(r.left(), r.top() + ascent_, glyphs()[pc]);
    if (underline_)
        underlineCells(p, r.left(), r.right() + 1, r.top());
}

void ScreenView::fillFieldCell(QPainter& p, QRect cell, bool first, bool last)
{
    QRect r = cell.adjusted(first ? 1 : 0, 1, last ? -1 : 0, -3);
    p.fillRect(r, fieldBg_);
}

void ScreenView::renderScreen()
{
    ++fullRenders;
    const core::Screen& s = term_.screen;
    rebuildBackground();
    canvas_ = clean_.copy();

    QPainter p(&canvas_);
    QFont base = font_;
    p.setFont(base);
    selectAttribute(core::kAttrNormal);
    text_ = QColor(0, 255, 0);

    // Text goes out in runs of one colour: one glyph run per run, each glyph
    // placed on its cell.
    QList<quint32> runGlyphs;
    QList<QPointF> runPositions;
    auto flush = [&] {
        if (runGlyphs.isEmpty())
            return;
        QGlyphRun run;
        run.setRawFont(rawFont_);
        run.setGlyphIndexes(runGlyphs);
        run.setPositions(runPositions);
        p.setPen(text_);
        p.drawGlyphRun(QPointF(0, 0), run);
        if (underline_) // a glyph run would underline from its origin, not from its first cell
            underlineCells(p, int(runPositions.front().x()), int(runPositions.back().x()) + cellW_,
                           int(runPositions.front().y()) - ascent_);
        runGlyphs.clear();
        runPositions.clear();
    };
    const int rows = s.rows(), cols = s.cols();
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= cols; ++c) {
            int off = (r - 1) * cols + (c - 1);
            uint8_t hb = s.hostBuffer[off];
            if (core::isAttribute(hb)) {
                flush();
                selectAttribute(hb);
                continue;
            }
            if (hb == core::kNullCell || nonDisplay_)
                continue;
            if (bgFlag_)
                p.fillRect(cellRect(r, c), fieldBg_);
            uint8_t pc = s.displayBuffer[off];
            quint32 g = glyphIndex_[pc];
            if (g == 0) {
                if (pc != ' ')
                    drawChar(p, r, c, pc);
                continue;
            }
            runGlyphs.push_back(g);
            runPositions.push_back(QPointF((c - 1) * cellW_, (r - 1) * cellH_ + ascent_));
        }
        flush();
    }
    p.end();

    for (const core::FieldRecord& f : s.fields())
        if (!f.bypass() && !core::isNonDisplay(f.attribute))
            decorateField(f);

    QPainter q(&canvas_);
    QPainter b(&clean_);
    for (QPainter* painter : {&q, &b}) {
        QPen pen(fromBgr(kGridFrame));
        pen.setWidth(kFramePen);
        painter->setBrush(Qt::NoBrush);
        if (s.state.windowCol != 0 && painter == &q) {
            // Bottom row and frame right edge as CREATE WINDOW laid them out.
            int bottom = s.state.windowRow + s.state.windowDepth + 1;
            int right = std::min<int>(s.state.windowCol + s.state.windowWidth + 5, cols) - 3;
            QPen wpen(fromBgr(kWindowFrame));
            wpen.setWidth(kFramePen);
            painter->setPen(wpen);
            painter->drawRect(QRect(QPoint(s.state.windowCol * cellW_, (s.state.windowRow - 1) * cellH_),
                                    QPoint((right + 2) * cellW_, bottom * cellH_)));
        }
        painter->setPen(pen);
        painter->drawRect(QRect(0, 0, cols * cellW_, rows * cellH_));
    }
    q.end();
    b.end();

    if (status)
        status(int(core::StatusPanel::Position), QString::fromStdString(term_.positionText()));
    update();
    drawCaret();
}

void ScreenView::decorateField(const core::FieldRecord& f)
{
    const core::Screen& s = term_.screen;
    selectAttribute(f.attribute);
    QFont font = font_;
    if (bgFlag_ && f.length > 0) {
        QPainter p(&canvas_);
        p.setFont(font);
        for (int n = 0; n < f.length; ++n) {
            core::Cell c = s.fieldCell(f, n);
            QRect r = cellRect(c.row, c.col);
            p.drawImage(r.topLeft(), clean_, r);
            fillFieldCell(p, r, n == 0, n == f.length - 1);
            int off = s.offset(c.row, c.col);
            if (off >= 0)
                drawChar(p, c.row, c.col, s.displayBuffer[off]);
        }
    }
    if (cadre && f.length > 0) {
        QPainter p(&canvas_);
        QPainter b(&clean_);
        for (QPainter* painter : {&p, &b}) {
            painter->setPen(fromBgr(kFieldFrame));
            painter->setBrush(Qt::NoBrush);
            core::Cell start = s.fieldCell(f, 0);
            core::Cell prev = start;
            for (int n = 1; n <= f.length; ++n) {
                core::Cell c = n < f.length ? s.fieldCell(f, n) : core::Cell{};
                if (n == f.length || c.row != prev.row) {
                    QRect r = cellRect(start.row, start.col).united(cellRect(prev.row, prev.col));
                    painter->drawRect(r.adjusted(0, 0, -1, -1));
                    start = c;
                }
                prev = c;
            }
        }
    }
}

void ScreenView::repaintCell(int row, int col, uint8_t attribute)
{
    const core::Screen& s = term_.screen;
    int off = s.offset(row, col);
    if (off < 0 || canvas_.isNull())
        return;
    ++cellRepaints;
    selectAttribute(attribute ? attribute : core::kAttrNormal);
    QRect r = cellRect(row, col);
    QPainter p(&canvas_);
    p.drawImage(r.topLeft(), clean_, r);
    uint8_t hb = s.hostBuffer[off];
    if (!core::isAttribute(hb) && !nonDisplay_) {
        if (bgFlag_ && attribute) {
            bool first = false, last = false;
            for (const core::FieldRecord& f : s.fields())
                if (f.attribute == attribute) {
                    if (f.row == row && f.col == col)
                        first = true;
                    if (f.endRow == row && f.endCol == col)
                        last = true;
                }
            fillFieldCell(p, r, first, last);
        }
        p.setFont(font_);
        drawChar(p, row, col, s.displayBuffer[off]);
    }
    p.end();
    update(r);
}

void ScreenView::setCaretVisible(bool on)
{
    caretOn_ = on;
    update(caretRect_);
}

void ScreenView::drawCaret()
{
    const core::ScreenState& st = term_.screen.state;
    const bool insert = term_.session.insertMode;
    QRect old = caretRect_;
    int x = (st.cursorCol - 1) * cellW_;
    int y = (st.cursorRow - 1) * cellH_ + (insert ? cellH_ / 2 : 0);
    caretRect_ = QRect(x, y, cellW_, insert ? cellH_ / 2 : cellH_);
    if (regle) {
        QPoint now((st.cursorCol - 1) * cellW_, st.cursorRow * cellH_);
        int gridW = term_.screen.cols() * cellW_, gridH = term_.screen.rows() * cellH_;
        if (rulerAt_.x() >= 0) {
            update(QRect(rulerAt_.x(), 0, 1, gridH));
            update(QRect(0, rulerAt_.y(), gridW, 1));
        }
        rulerAt_ = now;
        update(QRect(now.x(), 0, 1, gridH));
        update(QRect(0, now.y(), gridW, 1));
    } else if (rulerAt_.x() >= 0) {
        update();
        rulerAt_ = {-1, -1};
    }
    update(old);
    update(caretRect_);
    if (status)
        status(int(core::StatusPanel::Position), QString::fromStdString(term_.positionText()));
    if (caretShown)
        caretShown(mapToGlobal(QPoint(caretRect_.left(), caretRect_.top() + cellH_)));
}

void ScreenView::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    if (canvas_.isNull() || canvas_.size() != size()) {
        p.fillRect(e->rect(), Qt::black);
        if (!canvas_.isNull())
            p.drawImage(e->rect().topLeft(), canvas_, e->rect());
    } else {
        p.drawImage(e->rect().topLeft(), canvas_, e->rect());
    }
    if (selection_.shown()) {
        core::CellRect r = selection_.rect();
        QRect area = cellRect(r.top, r.left).united(cellRect(r.bottom, r.right));
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.fillRect(area, QColor(0, 255, 0));
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    if (regle && rulerAt_.x() >= 0) {
        p.setPen(rulerColour);
        int gridW = term_.screen.cols() * cellW_, gridH = term_.screen.rows() * cellH_;
        p.drawLine(rulerAt_.x(), 0, rulerAt_.x(), gridH);
        p.drawLine(0, rulerAt_.y(), gridW, rulerAt_.y());
    }
    if (caretOn_ && term_.screen.state.cursorRow > 0) {
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.fillRect(caretRect_, QColor(0, 255, 0));
    }
}

void ScreenView::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    fitFont();
    renderScreen();
}

} // namespace zep::ui
