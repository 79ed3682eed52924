#pragma once
// The connection dialog: the main form of zep.

#include "appstate.h"
#include "sessionhost.h"
#include "sidetools.h"

#include "hostlink/login.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace zep::ui {

class Tfmaj;
class Tfracourci;
class Tfsysreq;
class Tzform;

class Tfzep1 : public QWidget, public hostlink::TerminalLoginUi, public SessionHost {
    Q_OBJECT
public:
    // app: the state of this run, shared with the session windows; profileArg: the
    // command line's first argument, or empty.
    explicit Tfzep1(AppState& app, const QString& profileArg = {});
    ~Tfzep1() override;

    QLineEdit *fullname, *eadrip, *ehote, *eport, *eecran, *euser, *emop, *ekeepa;
    QCheckBox *cbig, *ckeepa;
    QPushButton *bcharge, *buimage, *bcon;

    Tfracourci* shortcutPrompt() const { return fracourci_; }
    // The session window of the last login, until it is gone.
    Tzform* sessionWindow() const;

    // Reads the profile into the fields.
    void getini();
    // Save before an update restart: asks for a file only when no profile is set.
    void enregconf();
    // Focus on the first empty of host, port, user, password.
    void setfocus();
    // Writes the profile as on exit (no dialog when a profile path is set).
    void saveOnExit();

    // TerminalLoginUi
    void showAddress(const std::string& text) override;
    void setConnectEnabled(bool enabled) override;
    void showError(const std::string& text) override;
    void showDisplayName(const std::string& text) override;
    void showUpdateWindow(bool visible) override;
    void showDownload(bool visible, const std::string& label, uint32_t size) override;
    void setProgress(uint32_t received) override;
    void updatesFromPackageManager() override;
    bool askConsent(const std::string& question) override;
    void updateRefused(const std::string& text) override;

    // SessionHost
    void sessionShown() override;
    void sessionClosed() override;
    Tfsysreq* sysreq() const override { return sysreq_; }
    SideTools& tools() override { return tools_; }

    // The update progress window.
    Tfmaj* updateWindow() const { return fmaj_; }

public slots:
    void bconClick();
    void bchargeClick();
    void buimageClick();
    // Message 4443: the session window closed.
    void sessionEnded();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // The login replaced this program: profile saved, zeprestart started, the program ends.
    void restartWithUpdate();
    void fieldsFromProfile();
    void profileFromFields();
    // Save dialog and shortcut prompt; false when cancelled. shortcut receives the answer.
    bool chooseProfilePath(int& shortcut);
    void createShortcut(int answer);
    void runShortcutScript(int answer);
    // Tells once in the program's life, after the login, that the host's update was not taken.
    void tellPackageManagerUpdates();

    AppState& app_;
    Tfsysreq* sysreq_;
    Tfracourci* fracourci_;
    Tfmaj* fmaj_;
    SideTools tools_;
    QPointer<Tzform> window_;
    enum class PackageNotice { None, Due, Told } packageNotice_ = PackageNotice::None;
};

} // namespace zep::ui
