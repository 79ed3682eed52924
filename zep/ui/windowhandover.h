#pragma once
// The session's hand-over to the window thread: a work sent from a session thread
// runs there through a blocking queued call (the window message sent and waited
// for), a posted one through a queued call.

#include "zep/session/handover.h"

#include <QObject>

namespace zep::ui {

class WindowHandover : public session::Handover {
public:
    // context: the window whose thread runs the work; a work posted to a window
    // already destroyed is dropped.
    explicit WindowHandover(QObject* context) : context_(context) {}

    void runAndWait(const std::function<void()>& work) override;
    void post(std::function<void()> work) override;
    void serve() override;

private:
    QObject* context_;
};

} // namespace zep::ui
