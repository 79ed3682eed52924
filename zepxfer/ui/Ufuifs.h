#pragma once
// IFS upload: a PC file to a file of the host's integrated file system.

#include "Ubase.h"

namespace zepxfer {

class Tfuifs : public TransferForm {
    Q_OBJECT
public:
    explicit Tfuifs(AppState& state, QWidget* parent = nullptr);

    QLineEdit* ficout = nullptr;
    QLineEdit* ficifs = nullptr;
    QCheckBox* entete = nullptr;

protected:
    bool checkTransfer(bool forSave) override;
    void fillRecord(TransferRecord& r) override;
    std::vector<ConfigEntry> transferEntries() override;
    void loadTransfer(const zep::IniDocument& doc) override;
    QString kindName() const override;
};

} // namespace zepxfer
