#include "Ufracourci.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zep::ui {

Tfracourci::Tfracourci(QWidget* parent) : QDialog(parent)
{
    setObjectName("fracourci");
    setWindowTitle(QStringLiteral("Raccourci"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Voulez vous créer un raccourci sur le bureau ?")));
    cball_ = new QCheckBox(QStringLiteral(" Pour  tous les utilisateurs"));
    cball_->setChecked(true);
    layout->addWidget(cball_);
    auto* buttons = new QHBoxLayout;
    auto* oui = new QPushButton(QStringLiteral("Oui"));
    auto* non = new QPushButton(QStringLiteral("Non"));
    oui->setObjectName("boui");
    non->setObjectName("bnon");
    oui->setDefault(true);
    buttons->addWidget(oui);
    buttons->addWidget(non);
    layout->addLayout(buttons);
    connect(oui, &QPushButton::clicked, this, &Tfracourci::bouiClick);
    connect(non, &QPushButton::clicked, this, &Tfracourci::bnonClick);
}

int Tfracourci::ask()
{
    int r = exec();
    return r == 0 ? int(kNoShortcut) : r; // closing the window is "Non"
}

void Tfracourci::bouiClick() { done(cball_->isChecked() ? kShortcutAll : kShortcutUser); }
void Tfracourci::bnonClick() { done(kNoShortcut); }

} // namespace zep::ui
