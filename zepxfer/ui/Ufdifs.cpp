#include "Ufdifs.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace zepxfer {

Tfdifs::Tfdifs(AppState& state, QWidget* parent)
    : TransferForm(Kind::IfsDownload, QStringLiteral(" DownLoad Fichier IFS"), state, parent)
{
    setObjectName(QStringLiteral("fdifs"));
    ficifs = new QLineEdit(this);
    ficifs->setObjectName(QStringLiteral("ficifs"));
    ficifs->setToolTip(QStringLiteral("Double Clic"));
    // ficifsKeyPress: host paths use "/", a backslash is refused.
    ficifs->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^\\\\]*")), ficifs));
    addField(QStringLiteral("Fichier IFS"), ficifs);

    ficout = new QLineEdit(this);
    ficout->setObjectName(QStringLiteral("ficout"));
    onDoubleClick(ficout, [this] { chooseInto(ficout, UiHooks::FileMode::Save); });
    addField(QStringLiteral("Fichier de sortie "), ficout);

    zipper = new QCheckBox(QStringLiteral("Zipper"), this);
    zipper->setObjectName(QStringLiteral("zipper"));
    entete = new QCheckBox(QStringLiteral("Traduire en ASCII"), this);
    entete->setObjectName(QStringLiteral("entete"));
    addWidget(zipper);
    addWidget(entete);
    finishLayout();
}

bool Tfdifs::checkIfs()
{
    QString path = trimBack(ficifs);
    if (!path.isEmpty() && !path.startsWith(QLatin1Char('/')))
        ficifs->setText(QLatin1Char('/') + path);
    if (path.isEmpty())
        return fail(QStringLiteral("Fichier IFS invalide"), ficifs);
    return true;
}

bool Tfdifs::checkTransfer(bool forSave)
{
    auto checkOut = [this] {
        return !ficout->text().trimmed().isEmpty() || fail(QStringLiteral("Fichier de sortie invalide"), ficout);
    };
    if (forSave)
        return checkOut() && checkIfs();
    return checkIfs() && checkOut();
}

void Tfdifs::fillRecord(TransferRecord& r)
{
    r.hostObject = toPc(ficifs->text());
    r.pcFile = toPc(ficout->text());
    r.firstLetter = zipper->isChecked() ? 'O' : 'N';
    r.secondLetter = entete->isChecked() ? 'O' : 'N';
}

std::vector<ConfigEntry> Tfdifs::transferEntries()
{
    return {
        {kSectionTransfert, "reqsql", quoteValue(toPc(ficifs->text()))},
        {kSectionTransfert, "nficout", quoteValue(toPc(ficout->text()))},
        {kSectionTransfert, "zipper", zipper->isChecked() ? "O" : "N"},
        {kSectionTransfert, "entete", entete->isChecked() ? "O" : "N"},
    };
}

void Tfdifs::loadTransfer(const zep::IniDocument& doc)
{
    ficifs->setText(fromPc(unquoteValue(doc.value(kSectionTransfert, "reqsql"))));
    ficout->setText(fromPc(unquoteValue(doc.value(kSectionTransfert, "nficout"))));
    zipper->setChecked(letterOf(doc.value(kSectionTransfert, "zipper")) == 'O');
    entete->setChecked(letterOf(doc.value(kSectionTransfert, "entete")) == 'O');
}

QString Tfdifs::kindName() const { return QStringLiteral("DownLoad Fichier IFS"); }

} // namespace zepxfer
