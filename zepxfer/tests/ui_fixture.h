#pragma once
// Dialog tests on Qt's offscreen platform: messages, file choices and transfers go
// through the dialogs' hooks and are recorded here.

#include "fixture.h"

#include "zepxfer/ui/Ubase.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <deque>
#include <mutex>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace xfertest {

inline QApplication& app()
{
    static int argc = 1;
    static char name[] = "zepxfer_ui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

struct Message {
    QString caption;
    QString text;
};

class XferDialogs : public XferScratch {
protected:
    void SetUp() override
    {
        XferScratch::SetUp();
        app();
        state.programFolder = dir_.string();
        state.libraryPath = path("libzeplink.so");
        auto& h = state.hooks;
        h.message = [this](QWidget*, const QString& caption, const QString& text) {
            messages.push_back({caption, text});
        };
        h.chooseFile = [this](QWidget*, zepxfer::UiHooks::FileMode, const QString& proposed, const QString& filter) {
            proposals.push_back(proposed);
            filters.push_back(filter);
            if (choices.empty())
                return QString();
            QString c = choices.front();
            choices.pop_front();
            return c;
        };
        h.run = [this](zepxfer::Kind kind, const zepxfer::Context&, const zepxfer::TransferRecord& r,
                       zepxfer::ResultArea& result) {
            std::lock_guard lock(mutex);
            runs.push_back({kind, r});
            std::string text = "Transfert OK";
            std::copy(text.begin(), text.end(), result.begin());
            return 0;
        };
    }
    void TearDown() override { XferScratch::TearDown(); }

    // Shows the form and makes it the active window, so focus can be checked.
    static void showActive(QWidget* w)
    {
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }
    static void fill(QLineEdit* e, const QString& text) { e->setText(text); }
    void fillConnection(zepxfer::TransferForm& f)
    {
        fill(f.ehote, QStringLiteral(" as400 "));
        fill(f.eport, QStringLiteral("8889"));
        fill(f.euser, QStringLiteral("QUSER"));
        fill(f.emop, QStringLiteral("secret"));
    }
    // The last message, which the test then forgets.
    Message last()
    {
        if (messages.empty())
            return {};
        Message m = messages.back();
        messages.clear();
        return m;
    }

    struct Run {
        zepxfer::Kind kind;
        zepxfer::TransferRecord record;
    };
    zepxfer::AppState state;
    std::vector<Message> messages;
    std::deque<QString> choices;
    std::vector<QString> proposals, filters;
    std::vector<Run> runs;
    std::mutex mutex;
};

} // namespace xfertest
