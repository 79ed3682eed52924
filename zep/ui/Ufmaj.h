#pragma once
// The progress window of a program update during the login.

#include <QDialog>

class QLabel;
class QProgressBar;

namespace zep::ui {

class Tfmaj : public QDialog {
    Q_OBJECT
public:
    Tfmaj();

    QProgressBar* pb;
    QLabel* Label1;

    // Gauge and label shown for one file (label in UTF-8) or both hidden.
    void showDownload(bool visible, const QString& label, quint32 size);
    // Moves the gauge; the window is repainted when its percentage changes.
    void setProgress(quint32 received);

private:
    int percent_ = -1;
    quint32 scale_ = 1;
};

} // namespace zep::ui
