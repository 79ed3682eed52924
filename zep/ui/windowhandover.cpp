#include "windowhandover.h"

#include <QCoreApplication>

namespace zep::ui {

void WindowHandover::runAndWait(const std::function<void()>& work)
{
    QMetaObject::invokeMethod(context_, [&work] { work(); }, Qt::BlockingQueuedConnection);
}

void WindowHandover::post(std::function<void()> work)
{
    QMetaObject::invokeMethod(context_, std::move(work), Qt::QueuedConnection);
}

void WindowHandover::serve() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

} // namespace zep::ui
