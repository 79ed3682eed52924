#include "Ufgif.h"

#include "picture.h"
#include "screenview.h"

#include "common/shell.h"

#include <QApplication>
#include <QDesktopServices>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

namespace zep::ui {

namespace {

constexpr QColor kFrameColour(0, 255, 0);
constexpr int kFrame = 1;

// A hint is host text: shown as it stands, line breaks kept.
QString plainHint(const std::string& text)
{
    QString t = QString::fromStdString(text).toHtmlEscaped();
    t.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return QStringLiteral("<p style='white-space:pre'>") + t + QStringLiteral("</p>");
}

} // namespace

void runAction(const core::ObjectAction& action)
{
    switch (action.kind) {
    case core::ObjectAction::Kind::Open: {
        QString target = QString::fromStdString(action.target);
        QUrl url = target.startsWith(QLatin1Char('/')) ? QUrl::fromLocalFile(target) : QUrl(target, QUrl::TolerantMode);
        // Not checked: a missing browser or mail program leaves the double-click without effect.
        QDesktopServices::openUrl(url);
        break;
    }
    case core::ObjectAction::Kind::Run:
    case core::ObjectAction::Kind::Document:
        startDetached(action.argv);
        break;
    case core::ObjectAction::Kind::None:
        break;
    }
}

// ---- Tfgif ----

Tfgif::Tfgif(ScreenView* screen, const std::string& programFolder, ActionRunner& runner)
    : QWidget(screen), screen_(screen), programFolder_(programFolder), runner_(runner)
{
    setObjectName(QStringLiteral("fgif"));
    setMouseTracking(true);
    igif_ = new QLabel(this);
    igif_->setObjectName(QStringLiteral("igif"));
    igif_->setScaledContents(true);
    igif_->setAttribute(Qt::WA_TransparentForMouseEvents);
    igif_->move(kFrame, kFrame);
    hide();
}

void Tfgif::fill(const core::GraphicObject& o)
{
    object_ = o;
    setToolTip(o.hintsOn ? plainHint(o.hint) : QString());
}

core::ObjectGeometry Tfgif::place()
{
    core::ObjectGeometry g = core::objectGeometry(screen_->cellWidth(), screen_->cellHeight(), object_.col,
                                                  object_.row, object_.widthCols, size_);
    setGeometry(g.left, g.top, g.clientWidth, g.clientHeight);
    igif_->setGeometry(kFrame, kFrame, g.imageWidth, g.imageHeight);
    // Beyond the bounds only the frame shows.
    igif_->setVisible(!g.empty);
    return g;
}

void Tfgif::loadAndPlace()
{
    if (object_.pictureFile.empty() || !object_.visible)
        return;
    size_ = core::pictureSizeFromFile(object_.pictureFile);
    core::ObjectGeometry g = place();
    // Decoded at the size it is shown at: the label never scales a large picture.
    QImage picture = g.empty ? QImage()
                             : readPicture(QString::fromStdString(object_.pictureFile),
                                           QSize(std::max(g.imageWidth, 1), std::max(g.imageHeight, 1)));
    if (picture.isNull())
        igif_->clear();
    else
        igif_->setPixmap(QPixmap::fromImage(picture));
    show();
    raise();
    igif_->update();
}

void Tfgif::relayout()
{
    if (!isVisible())
        return;
    place();
    update();
}

void Tfgif::toggleTransparency()
{
    blended_ = !blended_;
    if (blended_) {
        auto* effect = new QGraphicsOpacityEffect(this);
        effect->setOpacity(kAlphaBlendValue / 255.0);
        setGraphicsEffect(effect);
    } else {
        setGraphicsEffect(nullptr);
    }
    update();
}

void Tfgif::igifDblClick()
{
    core::ObjectAction action = core::actionFor(object_, programFolder_);
    if (action.kind == core::ObjectAction::Kind::Document)
        commandText_ = action.commandText;
    if (action.kind != core::ObjectAction::Kind::None)
        runner_(action);
}

void Tfgif::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(kFrameColour);
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void Tfgif::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        igifDblClick();
}

void Tfgif::mouseMoveEvent(QMouseEvent* e)
{
    // The session window's own mouse handling (selection) sees the movement.
    QPointF at = mapTo(screen_, e->position().toPoint());
    QMouseEvent moved(QEvent::MouseMove, at, e->globalPosition(), e->button(), e->buttons(), e->modifiers());
    QApplication::sendEvent(screen_, &moved);
}

// ---- ObjectWindows ----

ObjectWindows::ObjectWindows(ScreenView* screen, std::string programFolder)
    : screen_(screen), programFolder_(std::move(programFolder))
{
}

void ObjectWindows::sync(const core::ObjectTable& table)
{
    for (int slot = 0; slot < table.created(); ++slot) {
        if (slot >= count_) {
            windows_[std::size_t(slot)] = new Tfgif(screen_, programFolder_, runner);
            fills_[std::size_t(slot)] = 0;
            count_ = slot + 1;
        }
        Tfgif* w = windows_[std::size_t(slot)];
        if (!w)
            continue;
        const core::GraphicObject& o = table[slot];
        w->fill(o);
        if (!o.visible) {
            w->hide();
            w->igif()->clear();
            continue;
        }
        if (o.fills == fills_[std::size_t(slot)])
            continue;
        fills_[std::size_t(slot)] = o.fills;
        if (shown)
            shown(o);
        if (o.pictureFile.empty()) {
            // Nothing to show (a refused file): the window of an earlier object goes.
            w->hide();
            w->igif()->clear();
            continue;
        }
        // Placed once the message is done, as a posted message would be.
        QMetaObject::invokeMethod(w, [w] { w->loadAndPlace(); }, Qt::QueuedConnection);
    }
}

void ObjectWindows::relayoutVisible()
{
    for (int slot = 0; slot < count_; ++slot)
        if (Tfgif* w = windows_[std::size_t(slot)]; w && w->isVisible())
            QMetaObject::invokeMethod(w, [w] { w->relayout(); }, Qt::QueuedConnection);
}

void ObjectWindows::destroyAll()
{
    for (int slot = 0; slot < count_; ++slot)
        delete windows_[std::size_t(slot)].data();
    windows_.fill(nullptr);
    fills_.fill(0);
    count_ = 0;
}

} // namespace zep::ui
