#pragma once
// A session window over a socketpair: the test plays the host on the other end.

#include "zep/ui/Uform.h"
#include "zep/ui/Uzep1.h"
#include "zep/ui/appstate.h"
#include "zep/ui/messages.h"
#include "zep/ui/screenview.h"

#include "hostlink/codepage.h"
#include "hostlink/frames.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace zeptest {

using Bytes = std::vector<uint8_t>;

// The QApplication of the test program (offscreen).
void ensureApp();

// EBCDIC (code page 37) to windows-1252 for the characters the tests use; other
// bytes map to themselves.
std::array<uint8_t, 256> hostTable();
// Text in host code.
Bytes ebcdic(const std::string& text);
Bytes cat(std::initializer_list<Bytes> parts);

// The entry form: label on row 1, an alphanumeric field (5,10) length 3, a
// numeric-only field (6,2) length 2, a right-adjust zero-fill field (7,2)
// length 5, cursor on (5,10), READ MDT FIELDS.
Bytes entryForm();

// A left click on a cell as X11 delivers it: press and release, then for a double
// click a double-click event and a release.
void clickCell(zep::ui::ScreenView* view, zep::core::Cell cell, bool twice = false);

// Spins the event loop until pred holds or ms pass.
template <class Pred>
bool waitFor(Pred pred, int ms = 5000)
{
    QDeadlineTimer deadline(ms);
    while (!pred()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qSleep(2);
    }
    return true;
}

// Runs fn on each showing of a modal dialog of type T; counts them.
template <class T>
class WhenShown {
public:
    explicit WhenShown(std::function<void(T*)> fn) : fn_(std::move(fn))
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (current_ && !current_->isVisible())
                current_ = nullptr;
            auto* d = qobject_cast<T*>(QApplication::activeModalWidget());
            if (d && d->isVisible() && d != current_) {
                current_ = d;
                ++seen;
                fn_(d);
            }
        });
        timer_.start();
    }
    int seen = 0;

private:
    std::function<void(T*)> fn_;
    QPointer<T> current_;
    QTimer timer_;
};

class SessionFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the session window (after the test has set up the state's options).
    void startSession();
    // Type byte then (when given) one frame, as the host sends them.
    void hostSends(uint8_t type, const Bytes& frame = {}, bool withFrame = true);
    // Next frame from the client, or nullopt after ms.
    std::optional<Bytes> clientFrame(int ms = 5000);
    // The next inbound record: type frame 0x00 then the record.
    Bytes clientRecord();
    // Sends the entry form and waits for the keyboard.
    void showEntryForm();
    bool unlocked() { return form && form->terminal().session.keyboardUnlocked; }
    zep::core::Cell cursor()
    {
        return {form->terminal().screen.state.cursorRow, form->terminal().screen.state.cursorCol};
    }
    // A lone Ctrl key (right: Field Exit, left: Reset), as X11 reports it.
    void ctrlKey(bool right);
    uint8_t hostCell(int row, int col);

    std::filesystem::path dir;
    zep::ui::AppState state;
    hostlink::Connection host;
    zep::ui::Tfzep1* dialog = nullptr;
    QPointer<zep::ui::Tzform> form;
    std::vector<QString> messages; // captions and texts of the boxes answered
    QMessageBox::StandardButton answer = QMessageBox::Yes;
};

} // namespace zeptest
