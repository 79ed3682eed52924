#include "Ufuifs.h"

#include <QCheckBox>
#include <QLineEdit>

namespace zepxfer {

Tfuifs::Tfuifs(AppState& state, QWidget* parent)
    : TransferForm(Kind::IfsUpload, QStringLiteral("UpLoad IFS"), state, parent)
{
    setObjectName(QStringLiteral("fuifs"));
    ficout = new QLineEdit(this);
    ficout->setObjectName(QStringLiteral("ficout"));
    // ficoutClick: a single click opens the file dialog.
    onClick(ficout, [this] { chooseInto(ficout, UiHooks::FileMode::Open); });
    addField(QStringLiteral("Fichier d'entrée"), ficout);
    ficifs = new QLineEdit(this);
    ficifs->setObjectName(QStringLiteral("ficifs"));
    addField(QStringLiteral("Fichier IFS"), ficifs);
    entete = new QCheckBox(QStringLiteral("Traduire en EBCDIC"), this);
    entete->setObjectName(QStringLiteral("entete"));
    addWidget(entete);
    finishLayout();
}

bool Tfuifs::checkTransfer(bool forSave)
{
    if (ficout->text().trimmed().isEmpty())
        return fail(QStringLiteral("Fichier d'entrée invalide"), ficout);
    if (!forSave && !fileExists(ficout->text()))
        return fail(QStringLiteral("Fichier d'entrée inexistant"), ficout);
    QString path = trimBack(ficifs);
    // Saving puts the "/" in front; running sends the path as typed.
    if (forSave && !path.isEmpty() && !path.startsWith(QLatin1Char('/')))
        ficifs->setText(QLatin1Char('/') + path);
    if (path.isEmpty())
        return fail(QStringLiteral("Fichier IFS invalide"), ficifs);
    return true;
}

void Tfuifs::fillRecord(TransferRecord& r)
{
    r.hostObject = toPc(ficifs->text());
    r.pcFile = toPc(ficout->text());
    r.secondLetter = entete->isChecked() ? 'O' : 'N';
}

std::vector<ConfigEntry> Tfuifs::transferEntries()
{
    return {
        {kSectionTransfert, "reqsql", quoteValue(toPc(ficifs->text()))},
        {kSectionTransfert, "nficout", quoteValue(toPc(ficout->text()))},
        {kSectionTransfert, "entete", entete->isChecked() ? "O" : "N"},
    };
}

void Tfuifs::loadTransfer(const zep::IniDocument& doc)
{
    ficifs->setText(fromPc(unquoteValue(doc.value(kSectionTransfert, "reqsql"))));
    ficout->setText(fromPc(unquoteValue(doc.value(kSectionTransfert, "nficout"))));
    entete->setChecked(letterOf(doc.value(kSectionTransfert, "entete")) == 'O');
}

QString Tfuifs::kindName() const { return QStringLiteral("UpLoad Fichier IFS"); }

} // namespace zepxfer
