#include "Ufassocreg.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace zep::assocreg {

Tfassocreg::Tfassocreg(Places places) : registrar_(std::move(places))
{
    setObjectName("fassocreg");
    setWindowTitle(QString::fromUtf8("Types de fichiers Zep"));
    setFixedSize(344, 239);
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(QString::fromUtf8(
        "Les fichiers .zep s'ouvrent avec zep,\nles fichiers .dlc et .ulc avec zepxfer."));
    Label1->setTextFormat(Qt::PlainText);
    lbetapes = new QListWidget;
    lbetapes->setObjectName("lbetapes");
    lbetapes->setSelectionMode(QAbstractItemView::NoSelection);
    lbetapes->setFocusPolicy(Qt::NoFocus);
    lbetapes->setIconSize(QSize(16, 16));
    bok = new QPushButton("OK");
    bok->setObjectName("bok");
    layout->addWidget(Label1);
    layout->addWidget(lbetapes, 1);
    layout->addWidget(bok, 0, Qt::AlignHCenter);
    connect(bok, &QPushButton::clicked, this, &Tfassocreg::bokClick);
}

void Tfassocreg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous() && !shown_) {
        shown_ = true;
        FormShow();
    }
}

void Tfassocreg::FormShow()
{
    // Once the window is on the screen, so the user sees it work.
    QTimer::singleShot(0, bok, &QPushButton::click);
}

void Tfassocreg::addStep(const Step& step)
{
    const QStyle::StandardPixmap mark = step.ok ? QStyle::SP_DialogApplyButton : QStyle::SP_MessageBoxCritical;
    lbetapes->addItem(new QListWidgetItem(style()->standardIcon(mark), QString::fromStdString(step.title)));
    lbetapes->scrollToBottom();
    repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void Tfassocreg::bokClick()
{
    bok->setEnabled(false);
    lbetapes->clear();
    std::string failure;
    succeeded_ = registrar_.run([&](const Step& step) {
        addStep(step);
        if (!step.ok)
            failure = step.title + " :\n" + step.detail;
    });
    if (!succeeded_) {
        QMessageBox box(QMessageBox::Critical, QString::fromUtf8(" Erreur"),
                        QString::fromUtf8("L'association des fichiers n'a pas été faite.\n\n")
                            + QString::fromStdString(failure),
                        QMessageBox::Ok, this);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }
    close();
}

} // namespace zep::assocreg
