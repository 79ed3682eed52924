#pragma once
// Save-file upload: a PC file to a host save file.

#include "Ubase.h"

namespace zepxfer {

class Tfusavf : public TransferForm {
    Q_OBJECT
public:
    explicit Tfusavf(AppState& state, QWidget* parent = nullptr);

    QLineEdit* ficout = nullptr;
    QLineEdit* bib = nullptr;
    QLineEdit* savf = nullptr;

protected:
    bool checkTransfer(bool forSave) override;
    void fillRecord(TransferRecord& r) override;
    std::vector<ConfigEntry> transferEntries() override;
    void loadTransfer(const zep::IniDocument& doc) override;
    QString kindName() const override;
    QString saveFilter() const override;
};

} // namespace zepxfer
