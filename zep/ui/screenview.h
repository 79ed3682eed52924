#pragma once
// The screen of the session window: draws the screen model with its colours,
// field backgrounds and frames, ruler, background picture, caret and selection.
// It only reads the model.

#include "attrtable.h"

#include "zep/core/terminal/selection.h"
#include "zep/core/terminal/terminal.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRawFont>
#include <QWidget>

#include <array>
#include <functional>

namespace zep::ui {

// Windows colour 0x00BBGGRR to Qt.
QColor fromBgr(uint32_t v);
uint32_t toBgr(const QColor& c);

class ScreenView : public QWidget {
    Q_OBJECT
public:
    // selection: the cells the user marks, kept by the session; attributes: the
    // colour table in use, edited elsewhere.
    ScreenView(const core::Terminal& term, const core::Selection& selection, const AttrTable& attributes,
               QWidget* parent = nullptr);

    // Display options.
    bool cadre = false;
    bool regle = false;
    QColor rulerColour = QColor(0, 255, 0);
    bool pictureOn = false;
    bool builtinColours = false; // the temporary built-in switch of the attribute dialog

    // Where status texts go (panel, text).
    std::function<void(int, const QString&)> status;
    // Where the caret now is: the screen position one cell below its top-left (the magnifier follows it).
    std::function<void(QPoint)> caretShown;
    // Told the cell size whenever the font changes it (width, height in pixels).
    std::function<void(int, int)> cellSize;

    void setBaseFont(const QFont& f);
    const QFont& screenFont() const { return font_; }
    // Loads a picture; false leaves the previous one.
    bool loadPicture(const QString& path);
    bool hasPicture() const { return !picture_.isNull(); }

    void fitFont();
    void selectAttribute(uint8_t a);
    void renderScreen();
    void decorateField(const core::FieldRecord& f);
    void fillFieldCell(QPainter& p, QRect cell, bool first, bool last);
    void drawCaret();
    void repaintCell(int row, int col, uint8_t attribute);
    void setCaretVisible(bool on);

    // Cell geometry.
    int cellWidth() const { return cellW_; }
    int cellHeight() const { return cellH_; }
    QRect cellRect(int row, int col) const;
    core::Cell cellAt(QPoint pos) const;

    // The selection as the session keeps it (cells, 1-based).
    bool selectionShown() const { return selection_.shown(); }
    core::CellRect selection() const { return selection_.rect(); }

    // Counters for tests and benchmarks.
    int fullRenders = 0;
    int cellRepaints = 0;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void rebuildBackground();
    void drawChar(QPainter& p, int row, int col, uint8_t pc);
    void underlineCells(QPainter& p, int left, int right, int top);
    const AttrEntry& entryFor(uint8_t a) const;

    const core::Terminal& term_;
    const core::Selection& selection_;
    const AttrTable& attributes_;
    QFont font_;
    QRawFont rawFont_;
    std::array<quint32, 256> glyphIndex_{}; // 0: the font lacks it, drawn as text
    int cellW_ = 8, cellH_ = 16, ascent_ = 12;
    QImage picture_;
    QImage scaledPicture_;
    QSize scaledSource_; // the part of picture_ that scaledPicture_ shows
    QImage clean_;
    QImage canvas_;

    // Current drawing attribute.
    QColor text_ = QColor(0, 255, 0);
    QColor fieldBg_;
    bool bgFlag_ = false;
    bool nonDisplay_ = false;
    bool underline_ = false;

    bool caretOn_ = true;
    QRect caretRect_;
    QPoint rulerAt_{-1, -1};
};

} // namespace zep::ui
