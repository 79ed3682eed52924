#pragma once
// The session window: screen, status bar and pop-up menu of one terminal session.
// The session itself (handlers, receive thread, keep-alive, trace, keyboard and
// mouse rules) is zep/session's controller; the window shows what it reports
// and hands it the user's input, on the window thread.

#include "appstate.h"
#include "postits.h"
#include "windowhandover.h"

#include "hostlink/login.h"
#include "zep/session/controller.h"

#include <QMainWindow>

#include <chrono>
#include <memory>
#include <optional>

class QAction;
class QHelpEvent;
class QLabel;
class QMenu;

namespace zep::ui {

class ObjectWindows;
class ScreenView;
class SessionHost;
class Tftouches;

constexpr int kMinWidth = 417;
constexpr int kMinHeight = 368;

class Tzform : public QMainWindow, public session::SessionDisplay, public session::SessionDialogs {
    Q_OBJECT
public:
    // app: shared with the dialog; host: the dialog that opened the session; login:
    // the link after the login, whose connections the session now owns.
    Tzform(AppState& app, SessionHost& host, hostlink::TerminalSession login);
    ~Tzform() override;

    session::SessionController& controller() { return *controller_; }
    session::Session& session() { return controller_->session(); }
    core::Terminal& terminal() { return controller_->terminal(); }
    ScreenView* view() const { return view_; }
    QLabel* panel(int i) const { return panels_[i]; }
    QMenu* popmen1() const { return popmen1_; }
    QAction* action(const char* name) const;
    Tftouches* touches() const { return touches_; }
    const core::KeyMap& keymap() const { return controller_->keymap(); }
    const std::string& keymapPath() const { return keymapPath_; }
    PostitTable& postits() { return *postits_; }
    bool receiveRunning() const { return controller_->running(); }
    const std::string& idecran() const { return controller_->idecran(); }
    std::string tempFolder() const { return controller_->tempFolder(); }
    const core::GraphicsLayer& graphics() const { return controller_->graphics(); }
    ObjectWindows& objectWindows() { return *objectWindows_; }
    // The host picture behind the screen, empty when it is the user's own.
    const std::string& hostBackground() const { return hostBackground_; }

    void FormCreate();

    // TerminalDisplay
    void repaintCell(int row, int col, uint8_t attribute) override;
    void redrawAll(bool fitFont) override;
    void placeCaret(int row, int col) override;
    void showMessageWaiting(bool on) override;
    void statusText(core::StatusPanel panel, std::string_view text) override;
    void debugText(std::string_view text) override;
    void keyboardLocked(bool locked) override;
    void firstScreen() override;
    void focusWindow() override;

    // GraphicsDisplay
    void objectsChanged(const core::ObjectTable& table) override;
    void loadBackground(const std::string& path) override;
    void remeasureBackground() override;

    // SessionDisplay
    void connectionLost() override;
    void selectionChanged() override;

    // SessionDialogs
    std::optional<std::string> systemRequestOption() override;
    void printScreen() override;
    bool menuShortcut(const core::Chord& chord) override;

    // Keyboard and mouse (Uformkeys.cpp).
    bool eventFilter(QObject* obj, QEvent* e) override;
    void sendAid(int button);
    void popmen1Popup();

public slots:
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
    void Loupe1Click();
    void Attributs1Click();
    void Calendrier1Click();
    void calwinClick();
    void Transparence1Click();
    void Clavier1Click();
    void Crerunpostit1Click();
    void Afficherlespostit1Click();
    void MasquerlesPostit1Click();
    void RorgansiserlesPostit1Click();

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    bool FormCloseQuery();
    void FormClose();
    void buildMenu();
    void placeTouches();
    void applyMaximumHeight();
    void keepProfileGeometry();
    // Message 8811 to the magnifier, while it is on.
    void feedLoupe(QPoint global);
    void loupeOff();
    // Starts the office in the background when a document object is shown and it
    // does not run yet, so the double-click finds it ready.
    void warmOffice(const core::GraphicObject& o);

    void loadKeymap();
    // Hand cursor over a hotspot (pos in the view), and its tooltip.
    void updateHotspotCursor(QPoint pos);
    bool hotspotTip(QHelpEvent* e);
    bool mouseEvent(QObject* obj, QEvent* e);

    AppState& app_;
    SessionHost& host_;
    WindowHandover handover_{this};
    std::unique_ptr<ObjectWindows> objectWindows_;
    // Used by the session's command channel: they outlive it.
    core::Desktop desktop_;
    std::unique_ptr<PostitTable> postits_;
    std::unique_ptr<session::SessionController> controller_;
    ScreenView* view_ = nullptr;
    QLabel* panels_[6] = {};
    QMenu* popmen1_ = nullptr;
    Tftouches* touches_ = nullptr;
    bool userPictureOn_ = false;
    std::string hostBackground_;
    std::optional<std::chrono::steady_clock::time_point> officeWarmed_;
    bool cleanedUp_ = false;
    bool filterInstalled_ = false;
    std::string keymapPath_;
};

} // namespace zep::ui
