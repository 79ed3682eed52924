#pragma once
// What every transfer dialog shares: the connection fields, the three buttons, the
// checks and message boxes, running a transfer, saving and loading a configuration.

#include "zepxfer/config.h"
#include "zepxfer/transfer.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QFormLayout;
class QGroupBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace zepxfer {

inline const QString kCaptionCheck = QStringLiteral(" Oh Oh Oh");
inline const QString kCaptionError = QStringLiteral(" Erreur");
inline const QString kCaptionRun = QStringLiteral(" Exécution");

// The points where a dialog meets the user or the library. Tests replace them.
struct UiHooks {
    // A message box with an OK button.
    std::function<void(QWidget* parent, const QString& caption, const QString& text)> message;
    // A file dialog; filter in the "description|pattern" form. Empty when cancelled.
    enum class FileMode { Save, Open };
    std::function<QString(QWidget* parent, FileMode mode, const QString& proposed, const QString& filter)> chooseFile;
    // The transfer routine; called on a worker thread.
    std::function<int(Kind kind, const Context& ctx, const TransferRecord& r, ResultArea& result)> run;
};
// Message boxes, Qt's file dialogs and the real transfer routine.
UiHooks defaultUiHooks();

// What the dialogs of one run of the program share: made by main, handed to each dialog.
struct AppState {
    std::string programFolder;
    std::string libraryPath;
    std::string currentConfig;   // file-system path, shared by every dialog
    UiHooks hooks = defaultUiHooks();
};

// windows-1252 bytes <-> Qt text.
std::string toPc(const QString& text);
QString fromPc(const std::string& bytes);

class TransferForm : public QDialog {
    Q_OBJECT
public:
    TransferForm(Kind kind, const QString& caption, AppState& state, QWidget* parent = nullptr);

    Kind kind() const { return kind_; }
    bool running() const { return running_; }

    // Fills the fields from a configuration file, the password excepted.
    void loadFrom(const std::string& path);

    QLineEdit* ehote = nullptr;
    QLineEdit* eport = nullptr;
    QLineEdit* euser = nullptr;
    QLineEdit* emop = nullptr;
    QPushButton* bok = nullptr;
    QPushButton* benreg = nullptr;
    QPushButton* bcharge = nullptr;
    QProgressBar* busy = nullptr;

public slots:
    void bokClick();
    void benregClick();
    void bchargeClick();

protected:
    // Checks of the transfer fields, after those of the connection.
    virtual bool checkTransfer(bool forSave) = 0;
    // The record of a run (connection fields filled by the caller).
    virtual void fillRecord(TransferRecord& r) = 0;
    // Section "transfert" as the dialog writes it (values as written, windows-1252).
    virtual std::vector<ConfigEntry> transferEntries() = 0;
    virtual void loadTransfer(const zep::IniDocument& doc) = 0;
    // "n'est pas une configuration ..." ending of the wrong-kind message.
    virtual QString kindName() const = 0;
    virtual QString saveFilter() const;
    virtual QString openFilter() const;

    // Layout helpers for the subclasses.
    void addField(const QString& label, QWidget* field);
    void addWidget(QWidget* w);
    void finishLayout();
    static void makeNameEdit(QLineEdit* edit);
    // Calls handler on a double click (or a single click) in edit.
    void onDoubleClick(QLineEdit* edit, std::function<void()> handler);
    void onClick(QLineEdit* edit, std::function<void()> handler);
    // Proposes the field's trimmed text to a file dialog and takes the choice.
    void chooseInto(QLineEdit* edit, UiHooks::FileMode mode);
    static void clearGroup(const std::vector<QRadioButton*>& buttons);

    // A " Oh Oh Oh" message; focus moves to focus when given. Always false.
    bool fail(const QString& text, QWidget* focus);
    static QString trimBack(QLineEdit* edit);
    static bool fileExists(const QString& path);

    void keyPressEvent(QKeyEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

public:
    void reject() override;

private:
    bool checkConnection();
    void runRecord(const TransferRecord& r);
    void setBusy(bool on);
    QString wrongKindText(const QString& path) const;

    AppState& state_;
    Kind kind_;
    hostlink::TlsKeys tls_; // of the configuration loaded, kept when it is saved again
    QFormLayout* fields_ = nullptr;
    QVBoxLayout* main_ = nullptr;
    QString caption_;
    bool running_ = false;
    std::vector<std::pair<QObject*, std::function<void()>>> dblClick_, click_;
};

// Minimises or restores every top-level window of the application.
void minimiseApplication();
void restoreApplication(QWidget* active);

} // namespace zepxfer
