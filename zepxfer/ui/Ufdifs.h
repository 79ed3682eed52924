#pragma once
// IFS download: a file of the host's integrated file system to a PC file.

#include "Ubase.h"

namespace zepxfer {

class Tfdifs : public TransferForm {
    Q_OBJECT
public:
    explicit Tfdifs(AppState& state, QWidget* parent = nullptr);

    QLineEdit* ficifs = nullptr;
    QLineEdit* ficout = nullptr;
    QCheckBox* zipper = nullptr;
    QCheckBox* entete = nullptr;

protected:
    bool checkTransfer(bool forSave) override;
    void fillRecord(TransferRecord& r) override;
    std::vector<ConfigEntry> transferEntries() override;
    void loadTransfer(const zep::IniDocument& doc) override;
    QString kindName() const override;

private:
    bool checkIfs();
};

} // namespace zepxfer
