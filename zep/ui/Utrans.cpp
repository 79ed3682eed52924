#include "Utrans.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace zep::ui {

namespace {
constexpr int kLargeStep = 40;
}

Tftrans::Tftrans(QWidget* parent) : QDialog(parent)
{
    setObjectName("ftrans");
    setWindowTitle(QStringLiteral(" Opacité"));
    sbtrans_ = new QScrollBar(Qt::Horizontal);
    sbtrans_->setObjectName("sbtrans");
    sbtrans_->setRange(0, kOpaque);
    sbtrans_->setPageStep(kLargeStep);
    sbtrans_->setValue(kOpaque);
    sbtrans_->setMinimumWidth(300);
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName("bok");
    ok->setAutoDefault(false);
    banu_ = new QPushButton(QStringLiteral("Opaque"));
    banu_->setObjectName("banu");
    banu_->setAutoDefault(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sbtrans_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(banu_);
    layout->addLayout(buttons);
    connect(sbtrans_, &QScrollBar::valueChanged, this, &Tftrans::apply);
    connect(ok, &QPushButton::clicked, this, &Tftrans::bokClick);
    connect(banu_, &QPushButton::clicked, this, &Tftrans::banuClick);
}

int Tftrans::execFor(const QList<QWidget*>& windows)
{
    windows_.clear();
    for (QWidget* w : windows)
        if (w)
            windows_.append(w);
    if (!windows_.isEmpty()) {
        QSignalBlocker quiet(sbtrans_);
        sbtrans_->setValue(int(std::lround(windows_.front()->windowOpacity() * kOpaque)));
    }
    adjustSize();
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        QRect g = s->availableGeometry();
        move(g.left() + (g.width() - width()) / 2, g.top() + (g.height() - height()) / 2);
    }
    banu_->setFocus();
    return exec();
}

void Tftrans::apply(int alpha)
{
    for (const QPointer<QWidget>& w : windows_)
        if (w)
            w->setWindowOpacity(double(alpha) / kOpaque);
}

void Tftrans::bokClick() { accept(); }

void Tftrans::banuClick()
{
    sbtrans_->setValue(kOpaque);
    apply(kOpaque);
    reject();
}

void Tftrans::keyPressEvent(QKeyEvent* e)
{
    // Esc presses "Opaque", the cancel button.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        banuClick();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace zep::ui
