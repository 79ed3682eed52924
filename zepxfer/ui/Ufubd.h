#pragma once
// Table upload: a PC file into a member of a host database table.

#include "Ubase.h"

namespace zepxfer {

class Tfubd : public TransferForm {
    Q_OBJECT
public:
    explicit Tfubd(AppState& state, QWidget* parent = nullptr);

    QLineEdit* ficout = nullptr;
    QGroupBox* typout = nullptr;
    QRadioButton* tabh = nullptr;
    QRadioButton* excel = nullptr;
    QLineEdit* bib = nullptr;
    QLineEdit* fichier = nullptr;
    QLineEdit* mbr = nullptr;
    QGroupBox* mbropt = nullptr;
    QRadioButton* ajouter = nullptr;     // item 0 "Ajouter au membre"
    QRadioButton* remplacer = nullptr;   // item 1 "Remplacer membre"

protected:
    bool checkTransfer(bool forSave) override;
    void fillRecord(TransferRecord& r) override;
    std::vector<ConfigEntry> transferEntries() override;
    void loadTransfer(const zep::IniDocument& doc) override;
    QString kindName() const override;
    QString saveFilter() const override;
};

} // namespace zepxfer
