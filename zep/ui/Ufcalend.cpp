#include "Ufcalend.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QVBoxLayout>

namespace zep::ui {

QString calendarText(QDate date) { return date.toString(QStringLiteral("dd/MM/yy")); }

Tzfcalend::Tzfcalend(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName("zfcalend");
    setWindowTitle(QStringLiteral("  Calendrier"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);
    mcal_ = new QCalendarWidget(this);
    mcal_->setObjectName("mcal");
    mcal_->setLocale(QLocale(QLocale::French, QLocale::France));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mcal_);
    connect(mcal_, &QCalendarWidget::clicked, this, &Tzfcalend::mcalClick);
}

void Tzfcalend::mcalClick(QDate date)
{
    QClipboard* cb = QApplication::clipboard();
    cb->clear();
    cb->setText(calendarText(date));
}

void Tzfcalend::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        emit activated();
}

} // namespace zep::ui
