#include "Ufchoixd.h"

#include "zepxfer/config.h"

#include <QRadioButton>
#include <QVBoxLayout>

namespace zepxfer {

Tfchoixd::Tfchoixd(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fchoixd"));
    setWindowTitle(QStringLiteral(" Download"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* box = new QVBoxLayout(this);
    bd = new QRadioButton(QStringLiteral(" Base de données"), this);
    bd->setObjectName(QStringLiteral("bd"));
    ifs = new QRadioButton(QStringLiteral("Fichier IFS"), this);
    ifs->setObjectName(QStringLiteral("ifs"));
    savf = new QRadioButton(QStringLiteral("SAVF"), this);
    savf->setObjectName(QStringLiteral("savf"));
    for (QRadioButton* b : {bd, ifs, savf})
        box->addWidget(b);
    connect(bd, &QRadioButton::clicked, this, [this] { done(kQuoiDatabase); });
    connect(ifs, &QRadioButton::clicked, this, [this] { done(kQuoiIfs); });
    connect(savf, &QRadioButton::clicked, this, [this] { done(kQuoiSavf); });
    setFixedSize(sizeHint().expandedTo(QSize(220, 0)));
}

} // namespace zepxfer
