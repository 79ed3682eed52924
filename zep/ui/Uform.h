#pragma once
// The session window: screen, status bar, pop-up menu, receive thread,
// keep-alive and trace of one terminal session.

#include "trace.h"

#include "hostlink/frames.h"
#include "hostlink/login.h"
#include "zep/core/terminal.h"

#include <QMainWindow>
#include <QTimer>

#include <atomic>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QThread;

namespace zep::ui {

class ScreenView;
class Tftouches;

// Window messages of the session, kept as names for their handlers.
enum : int {
    kMsgSessionEnded = 4443,
    kMsgScreen = 4445,
    kMsgObjects = 4446,
    kMsgScreenPicture = 4447,
    kMsgSessionPicture = 4448,
};

constexpr uint8_t kTypeScreen = 0;
constexpr uint8_t kTypeObjects = 1;
constexpr uint8_t kTypeScreenPicture = 2;
constexpr uint8_t kTypeIndicator = 3;
constexpr uint8_t kTypeSessionPicture = 4;
constexpr uint8_t kTypeHostText = 5;
constexpr uint8_t kTypeUnlock = 0xFF;
constexpr uint8_t kIndicatorOn = 3;
constexpr uint8_t kIndicatorOff = 5;
constexpr uint8_t kKeepAlive = 2;
constexpr int kMinWidth = 417;
constexpr int kMinHeight = 368;

class Tzform : public QMainWindow, public core::TerminalView {
    Q_OBJECT
public:
    explicit Tzform(const hostlink::TerminalSession& session);
    ~Tzform() override;

    core::Terminal& terminal() { return term_; }
    ScreenView* view() const { return view_; }
    QLabel* panel(int i) const { return panels_[i]; }
    QTimer& keepa() { return keepa_; }
    QMenu* popmen1() const { return popmen1_; }
    QAction* action(const char* name) const;
    Tftouches* touches() const { return touches_; }
    bool receiveRunning() const { return receiveRunning_; }
    const std::string& idecran() const { return idecran_; }
    const std::string& tempFolder() const { return tempFolder_; }

    void FormCreate();

    // TerminalView
    void repaintCell(int row, int col, uint8_t attribute) override;
    void redrawAll(bool fitFont) override;
    void placeCaret(int row, int col) override;
    void showMessageWaiting(bool on) override;
    void statusText(core::StatusPanel panel, std::string_view text) override;
    void debugText(std::string_view text) override;
    void trace(std::string_view text) override;
    void sendRecord(std::span<const uint8_t> record) override;
    void keyboardLocked(bool locked) override;
    void firstScreen() override;
    void focusWindow() override;

    // Keyboard and mouse (Uformkeys.cpp).
    bool eventFilter(QObject* obj, QEvent* e) override;
    void sendAid(int button);
    void popmen1Popup();

public slots:
    void keepaTimer();
    void printClick();
    void printWindows1Click();
    void qorClick();
    void Police1Click();
    void Cadre1Click();
    void regleClick();
    void mcolregleClick();
    void Changerdimagedefond1Click();
    void dfrwrtClick(int mode);
    void Touches2Click();
    void Conserver1Click();
    void Copier1Click();
    void CopierAjout1Click();
    void Coller1Click();
    void Collerdansunezone1Click();
    void appsysClick();
    void Attn1Click();

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    friend class ReceiveThread;
    // Handlers run on the window thread for the receive thread.
    void screenMessage();
    void guiMessage(uint8_t type);
    void hostUnlock();
    void hostText(int length);
    void indicator(uint8_t value);
    void traceType(uint8_t type);
    void connectionLost();

    bool FormCloseQuery();
    void FormClose();
    void buildMenu();
    void placeTouches();
    void applyMaximumHeight();
    void keepProfileGeometry();
    void startKeepAlive();

    bool keyPress(QKeyEvent* e);
    bool keyRelease(QKeyEvent* e);
    void typeText(const QString& text);
    bool mouseEvent(QObject* obj, QEvent* e);

    core::Terminal term_;
    hostlink::TerminalSession session_;
    hostlink::MessageBuffer buffer_{};
    int bufferLength_ = 0;
    ScreenView* view_ = nullptr;
    QLabel* panels_[6] = {};
    QTimer keepa_;
    TraceFile trace_;
    QMenu* popmen1_ = nullptr;
    Tftouches* touches_ = nullptr;
    QThread* receiver_ = nullptr;
    std::atomic<bool> receiveRunning_{false};
    std::atomic<bool> closing_{false};
    bool cleanedUp_ = false;
    bool filterInstalled_ = false;
    bool tabDown_ = false;
    bool mouseDown_ = false;
    core::Cell pressCell_;
    std::string tempFolder_;
    std::string idecran_;
};

} // namespace zep::ui
