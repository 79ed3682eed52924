#pragma once
// The installer's window: host, port, library, profile and password, the SST
// fields when the script asks for them, "OK" and the status bar.

#include "utilities/setup/core/archive.h"
#include "utilities/setup/core/script.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

namespace setup {

// The points where the installer meets the user. Tests replace them.
struct SetupHooks {
    std::function<void(QWidget* parent, const QString& caption, const QString& text)> message;
    // Yes/No, No preselected: true for Yes.
    std::function<bool(QWidget* parent, const QString& caption, const QString& text)> ask;
    int ftpTimeoutMs = 30000;
    // A remote command may run a long host program (the restore, the install) first.
    int ftpReplyTimeoutMs = 600000;
};
SetupHooks& setupHooks();
void resetSetupHooks();

// windows-1252 bytes <-> Qt text.
QString fromPc(std::string_view bytes);
std::string toPc(const QString& text);

inline const QString kCaptionError = QStringLiteral(" Erreur");

class Tfsetup : public QWidget {
    Q_OBJECT
public:
    // folder holds the unpacked archive; the window removes it when it closes.
    Tfsetup(Script script, TempFolder& folder, bool placeholder, QWidget* parent = nullptr);

    QLineEdit* hote = nullptr;
    QLineEdit* port = nullptr;
    QLineEdit* bib = nullptr;
    QLineEdit* user = nullptr;
    QLineEdit* pwd = nullptr;
    QLineEdit* usersst = nullptr;
    QLineEdit* pwdsst = nullptr;
    QPushButton* go = nullptr;
    QStatusBar* sb = nullptr;

    bool running() const { return running_; }

public slots:
    void goClick();

protected:
    // FormClose: the temporary folder goes with the window. While the installation
    // runs, a close stops it first.
    void closeEvent(QCloseEvent* e) override;

private:
    class View;

    void status(const QString& text);
    // Keeps the window drawn while the FTP client waits; false once a close was asked.
    bool tick(std::uint64_t done, std::uint64_t total);
    void install(const std::string& library, const std::string& host, int portNumber);

    Script script_;
    TempFolder& folder_;
    QString caption_;
    QString status_;
    bool running_ = false;
    bool closeRequested_ = false;
};

} // namespace setup
