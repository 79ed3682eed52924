#include "Ufdsavf.h"

#include <QCheckBox>
#include <QLineEdit>

namespace zepxfer {

Tfdsavf::Tfdsavf(AppState& state, QWidget* parent)
    : TransferForm(Kind::SavfDownload, QStringLiteral("DownLoad SAVF"), state, parent)
{
    setObjectName(QStringLiteral("fdsavf"));
    bib = new QLineEdit(this);
    bib->setObjectName(QStringLiteral("bib"));
    makeNameEdit(bib);
    addField(QStringLiteral("Bibliothèque"), bib);
    savf = new QLineEdit(this);
    savf->setObjectName(QStringLiteral("savf"));
    makeNameEdit(savf);
    addField(QStringLiteral("SAVF"), savf);

    ficout = new QLineEdit(this);
    ficout->setObjectName(QStringLiteral("ficout"));
    onDoubleClick(ficout, [this] { chooseInto(ficout, UiHooks::FileMode::Save); });
    addField(QStringLiteral("Fichier de sortie "), ficout);

    zipper = new QCheckBox(QStringLiteral("Zipper"), this);
    zipper->setObjectName(QStringLiteral("zipper"));
    addWidget(zipper);
    finishLayout();
}

bool Tfdsavf::checkTransfer(bool)
{
    if (trimBack(bib).isEmpty())
        return fail(QStringLiteral("Bibliothèque invalide"), bib);
    if (trimBack(savf).isEmpty())
        return fail(QStringLiteral("SAVF invalide"), savf);
    if (ficout->text().trimmed().isEmpty())
        return fail(QStringLiteral("Fichier de sortie invalide"), ficout);
    return true;
}

void Tfdsavf::fillRecord(TransferRecord& r)
{
    r.library = toPc(bib->text().trimmed());
    r.saveFile = toPc(savf->text().trimmed());
    r.hostObject = savfHostPath(r.library, r.saveFile);
    r.pcFile = toPc(ficout->text());
    r.firstLetter = zipper->isChecked() ? 'O' : 'N';
    r.secondLetter = 'N';
}

std::vector<ConfigEntry> Tfdsavf::transferEntries()
{
    return {
        {kSectionTransfert, "bib", quoteValue(toPc(bib->text()))},
        {kSectionTransfert, "savf", quoteValue(toPc(savf->text()))},
        {kSectionTransfert, "nficout", quoteValue(toPc(ficout->text()))},
        {kSectionTransfert, "zipper", zipper->isChecked() ? "O" : "N"},
    };
}

void Tfdsavf::loadTransfer(const zep::IniDocument& doc)
{
    bib->setText(fromPc(unquoteValue(doc.value(kSectionTransfert, "bib"))));
    savf->setText(fromPc(unquoteValue(doc.value(kSectionTransfert, "savf"))));
    ficout->setText(fromPc(unquoteValue(doc.value(kSectionTransfert, "nficout"))));
    zipper->setChecked(letterOf(doc.value(kSectionTransfert, "zipper")) == 'O');
}

QString Tfdsavf::kindName() const { return QStringLiteral("DownLoad SAVF"); }

} // namespace zepxfer
