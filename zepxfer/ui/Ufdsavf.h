#pragma once
// Save-file download: a host save file to a PC file.

#include "Ubase.h"

namespace zepxfer {

class Tfdsavf : public TransferForm {
    Q_OBJECT
public:
    explicit Tfdsavf(AppState& state, QWidget* parent = nullptr);

    QLineEdit* bib = nullptr;
    QLineEdit* savf = nullptr;
    QLineEdit* ficout = nullptr;
    QCheckBox* zipper = nullptr;

protected:
    bool checkTransfer(bool forSave) override;
    void fillRecord(TransferRecord& r) override;
    std::vector<ConfigEntry> transferEntries() override;
    void loadTransfer(const zep::IniDocument& doc) override;
    QString kindName() const override;
};

} // namespace zepxfer
