#include "Usysreq.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QVBoxLayout>

namespace zep::ui {

Tfsysreq::Tfsysreq(QWidget* parent) : QDialog(parent)
{
    setObjectName("fsysreq");
    setWindowTitle(QStringLiteral("   Appel système"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Entrez une option ")));
    enumsys_ = new QLineEdit;
    enumsys_->setObjectName("enumsys");
    enumsys_->setMaxLength(2);
    enumsys_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), enumsys_));
    row->addWidget(enumsys_);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"));
    auto* cancel = new QPushButton(QStringLiteral("Annuler"));
    ok->setObjectName("Button1");
    cancel->setObjectName("Button2");
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &Tfsysreq::Button1Click);
    connect(cancel, &QPushButton::clicked, this, &Tfsysreq::Button2Click);
}

int Tfsysreq::run()
{
    enumsys_->clear();
    adjustSize();
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
    enumsys_->setFocus();
    return exec();
}

void Tfsysreq::Button1Click() { done(kResultOk); }
void Tfsysreq::Button2Click() { done(kResultCancel); }

} // namespace zep::ui
