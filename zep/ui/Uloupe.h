#pragma once
// The magnifier: a stay-on-top window that shows the session window enlarged
// around the pointer or the caret.

#include "profile.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

class QLabel;

namespace zep::ui {

// The rectangle of the source window (size window) copied into a magnifier area
// of size area, around the point at (source coordinates): area divided by the
// factor, centred on the point, stopped at the window's edges.
QRect loupeSource(QSize area, int factor, QPoint at, QSize window);
// The factor the magnifier uses for a stored value: never below 1.
int loupeFactor(int stored);

class Tfloupe : public QWidget {
    Q_OBJECT
public:
    // profile: factor, position and size, read when the magnifier is switched on
    // and kept there as they change.
    explicit Tfloupe(Profile& profile);

    // The window to magnify (the session window), or none.
    void setSource(QWidget* source);
    QWidget* source() const { return source_; }

    void switchOn();
    bool isOn() const { return isVisible(); }
    int factor() const { return profile_.gros; }

    // Message 8811: the pointer or the caret is at this screen position. Positions
    // that arrive before the last one is shown replace it.
    void postPosition(QPoint global);
    // Draws the magnified picture around a screen position now.
    void magnify(QPoint global);
    // The picture shown.
    QImage picture() const { return picture_; }
    // The last source rectangle, in source coordinates.
    QRect lastSource() const { return lastSource_; }

signals:
    // The window was closed: the magnifier is off.
    void switchedOff();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void showTitle();
    void keepGeometry();

    Profile& profile_;
    QPointer<QWidget> source_;
    QLabel* image_;
    QImage picture_;
    QRect lastSource_;
    QPoint pending_;
    QPoint last_{-1, -1};
    bool queued_ = false;
    bool seen_ = false;
};

} // namespace zep::ui
