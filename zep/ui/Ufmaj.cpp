#include "Ufmaj.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace zep::ui {

Tfmaj::Tfmaj()
{
    setObjectName("fmaj");
    setWindowTitle(QString::fromUtf8("Contrôle de Version"));
    setFixedSize(627, 117);
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel;
    Label1->setTextFormat(Qt::PlainText); // the label names a file of the host's list
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    pb = new QProgressBar;
    pb->setStyleSheet("QProgressBar::chunk { background-color: blue; }");
    pb->setTextVisible(false);
    layout->addWidget(Label1);
    layout->addWidget(pb);
    Label1->hide();
    pb->hide();
}

void Tfmaj::showDownload(bool visible, const QString& label, quint32 size)
{
    percent_ = -1;
    if (visible) {
        // QProgressBar counts in int: large files are counted in KB.
        scale_ = size > 0x7FFFFFFFu ? 1024 : 1;
        pb->setRange(0, int(size / scale_));
        pb->setValue(0);
        Label1->setText(label);
    }
    pb->setVisible(visible);
    Label1->setVisible(visible);
    repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void Tfmaj::setProgress(quint32 received)
{
    const int max = pb->maximum();
    pb->setValue(int(std::min<quint32>(received / scale_, quint32(max))));
    int percent = max > 0 ? int(qint64(pb->value()) * 100 / max) : 100;
    if (percent != percent_) {
        percent_ = percent;
        repaint();
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

} // namespace zep::ui
