#include "Uloupe.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace zep::ui {

QRect loupeSource(QSize area, int factor, QPoint at, QSize window)
{
    factor = loupeFactor(factor);
    int w = area.width() / factor, h = area.height() / factor;
    int left = std::max(0, at.x() - w / 2);
    if (left + w > window.width())
        left = window.width() - w;
    int top = std::max(0, at.y() - h / 2);
    if (top + h > window.height())
        top = window.height() - h;
    return QRect(left, top, w, h);
}

int loupeFactor(int stored) { return std::max(1, stored); }

Tfloupe::Tfloupe(Profile& profile)
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint), profile_(profile)
{
    setObjectName("floupe");
    setAttribute(Qt::WA_ShowWithoutActivating);
    image_ = new QLabel(this);
    image_->setObjectName("Image1");
    image_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(image_);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);
}

void Tfloupe::setSource(QWidget* source) { source_ = source; }

void Tfloupe::showTitle()
{
    setWindowTitle(QStringLiteral("Loupe grossissement : %1").arg(profile_.gros));
}

void Tfloupe::switchOn()
{
    profile_.gros = loupeFactor(profile_.gros);
    move(profile_.loupeLeft, profile_.loupeTop);
    resize(std::max(1, profile_.loupeWidth), std::max(1, profile_.loupeHeight));
    showTitle();
    show();
}

void Tfloupe::postPosition(QPoint global)
{
    pending_ = global;
    if (queued_)
        return;
    queued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            queued_ = false;
            if (isVisible())
                magnify(pending_);
        },
        Qt::QueuedConnection);
}

void Tfloupe::magnify(QPoint global)
{
    last_ = global;
    seen_ = true;
    QSize area = image_->size();
    if (!source_ || area.isEmpty())
        return;
    QRect src = loupeSource(area, profile_.gros, source_->mapFromGlobal(global), source_->size());
    lastSource_ = src;
    if (src.width() <= 0 || src.height() <= 0)
        return;
    // The window's own rendering, not the screen: other windows on top do not show.
    QImage part(src.size(), QImage::Format_RGB32);
    part.fill(Qt::black);
    QRect inside = src & source_->rect();
    if (!inside.isEmpty()) {
        QPainter p(&part);
        source_->render(&p, inside.topLeft() - src.topLeft(), QRegion(inside));
    }
    picture_ = part.scaled(area, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    image_->setPixmap(QPixmap::fromImage(picture_));
}

void Tfloupe::keyPressEvent(QKeyEvent* e)
{
    if (e->text() == QLatin1String("+"))
        ++profile_.gros;
    else if (e->text() == QLatin1String("-"))
        profile_.gros = loupeFactor(profile_.gros - 1);
    else
        return QWidget::keyPressEvent(e);
    showTitle();
    if (seen_)
        magnify(last_);
}

void Tfloupe::keepGeometry()
{
    profile_.loupeLeft = pos().x();
    profile_.loupeTop = pos().y();
    profile_.loupeWidth = width();
    profile_.loupeHeight = height();
}

void Tfloupe::moveEvent(QMoveEvent* e)
{
    QWidget::moveEvent(e);
    if (isVisible())
        keepGeometry();
}

void Tfloupe::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    if (isVisible())
        keepGeometry();
}

void Tfloupe::closeEvent(QCloseEvent* e)
{
    keepGeometry();
    QWidget::closeEvent(e);
    emit switchedOff();
}

} // namespace zep::ui
