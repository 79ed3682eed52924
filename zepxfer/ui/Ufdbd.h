#pragma once
// Database download: an SQL extraction into a PC file.

#include "Ubase.h"

class QCheckBox;
class QGroupBox;
class QPlainTextEdit;

namespace zepxfer {

class Tfdbd : public TransferForm {
    Q_OBJECT
public:
    explicit Tfdbd(AppState& state, QWidget* parent = nullptr);

    QPlainTextEdit* reqsql = nullptr;
    QLineEdit* ficout = nullptr;
    QGroupBox* typout = nullptr;
    QRadioButton* csv = nullptr;
    QRadioButton* text = nullptr;
    QRadioButton* tabh = nullptr;
    QRadioButton* dosdir = nullptr;
    QRadioButton* excel = nullptr;
    QCheckBox* zipper = nullptr;
    QCheckBox* entete = nullptr;

    void FormActivate();

protected:
    bool checkTransfer(bool forSave) override;
    void fillRecord(TransferRecord& r) override;
    std::vector<ConfigEntry> transferEntries() override;
    void loadTransfer(const zep::IniDocument& doc) override;
    QString kindName() const override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    std::vector<QRadioButton*> types() const { return {csv, text, tabh, dosdir, excel}; }
    char typeLetter() const;
};

} // namespace zepxfer
