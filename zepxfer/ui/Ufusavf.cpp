#include "Ufusavf.h"

#include <QLineEdit>

namespace zepxfer {

Tfusavf::Tfusavf(AppState& state, QWidget* parent)
    : TransferForm(Kind::SavfUpload, QStringLiteral("UpLoad SAVF"), state, parent)
{
    setObjectName(QStringLiteral("fusavf"));
    ficout = new QLineEdit(this);
    ficout->setObjectName(QStringLiteral("ficout"));
    onDoubleClick(ficout, [this] { chooseInto(ficout, UiHooks::FileMode::Open); });
    addField(QStringLiteral("Fichier d'entrée"), ficout);
    bib = new QLineEdit(this);
    bib->setObjectName(QStringLiteral("bib"));
    makeNameEdit(bib);
    addField(QStringLiteral("Bibliothèque"), bib);
    savf = new QLineEdit(this);
    savf->setObjectName(QStringLiteral("savf"));
    makeNameEdit(savf);
    addField(QStringLiteral("SAVF"), savf);
    finishLayout();
}

bool Tfusavf::checkTransfer(bool forSave)
{
    if (ficout->text().trimmed().isEmpty())
        return fail(forSave ? QStringLiteral("Fichier d'entrée") : QStringLiteral("Fichier d'entrée invalide"), ficout);
    if (!forSave && !fileExists(ficout->text()))
        return fail(QStringLiteral("Fichier d'entrée inexistant"), ficout);
    if (trimBack(bib).isEmpty())
        return fail(QStringLiteral("Bibliothèque invalide"), bib);
    if (trimBack(savf).isEmpty())
        return fail(QStringLiteral("SAVF invalide"), savf);
    return true;
}

void Tfusavf::fillRecord(TransferRecord& r)
{
    r.library = toPc(bib->text());
    r.saveFile = toPc(savf->text());
    r.hostObject = savfHostPath(r.library, r.saveFile);
    r.pcFile = toPc(ficout->text());
    r.secondLetter = 'N';
}

std::vector<ConfigEntry> Tfusavf::transferEntries()
{
    return {
        {kSectionTransfert, "bib", quoteValue(toPc(bib->text()))},
        {kSectionTransfert, "savf", quoteValue(toPc(savf->text()))},
        {kSectionTransfert, "nficout", quoteValue(toPc(ficout->text()))},
    };
}

void Tfusavf::loadTransfer(const zep::IniDocument& doc)
{
    bib->setText(fromPc(unquoteValue(doc.value(kSectionTransfert, "bib"))));
    savf->setText(fromPc(unquoteValue(doc.value(kSectionTransfert, "savf"))));
    ficout->setText(fromPc(unquoteValue(doc.value(kSectionTransfert, "nficout"))));
}

QString Tfusavf::kindName() const { return QStringLiteral("UpLoad SAVF"); }

QString Tfusavf::saveFilter() const { return QStringLiteral("Fichiers configuration ZEPXFER (*.ulc)|*.Ulc"); }

} // namespace zepxfer
