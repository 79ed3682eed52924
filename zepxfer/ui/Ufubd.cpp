#include "Ufubd.h"

#include "common/text.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zepxfer {

namespace {
constexpr std::size_t kNameWidth = 10;
}

Tfubd::Tfubd(AppState& state, QWidget* parent)
    : TransferForm(Kind::TableUpload, QStringLiteral(" UpLoad Base de Données"), state, parent)
{
    setObjectName(QStringLiteral("fubd"));
    ficout = new QLineEdit(this);
    ficout->setObjectName(QStringLiteral("ficout"));
    onDoubleClick(ficout, [this] { chooseInto(ficout, UiHooks::FileMode::Open); });
    addField(QStringLiteral("Fichier d'entrée"), ficout);

    typout = new QGroupBox(QStringLiteral(" Type de fichier"), this);
    typout->setObjectName(QStringLiteral("typout"));
    auto* types = new QVBoxLayout(typout);
    tabh = new QRadioButton(QStringLiteral("Texte (Tabulations Horizontales) "), typout);
    tabh->setObjectName(QStringLiteral("tabh"));
    excel = new QRadioButton(QStringLiteral("Excel"), typout);
    excel->setObjectName(QStringLiteral("excel"));
    types->addWidget(tabh);
    types->addWidget(excel);
    addWidget(typout);

    bib = new QLineEdit(this);
    bib->setObjectName(QStringLiteral("bib"));
    makeNameEdit(bib);
    addField(QStringLiteral("Bibliothèque"), bib);
    fichier = new QLineEdit(this);
    fichier->setObjectName(QStringLiteral("fichier"));
    makeNameEdit(fichier);
    addField(QStringLiteral("Fichier physique "), fichier);
    mbr = new QLineEdit(QStringLiteral("*FIRST"), this);
    mbr->setObjectName(QStringLiteral("mbr"));
    makeNameEdit(mbr);
    addField(QStringLiteral("Membre"), mbr);

    mbropt = new QGroupBox(QStringLiteral("Option membre"), this);
    mbropt->setObjectName(QStringLiteral("mbropt"));
    auto* opts = new QVBoxLayout(mbropt);
    ajouter = new QRadioButton(QStringLiteral("Ajouter au membre"), mbropt);
    ajouter->setObjectName(QStringLiteral("ajouter"));
    remplacer = new QRadioButton(QStringLiteral("Remplacer membre"), mbropt);
    remplacer->setObjectName(QStringLiteral("remplacer"));
    opts->addWidget(ajouter);
    opts->addWidget(remplacer);
    addWidget(mbropt);
    finishLayout();
}

bool Tfubd::checkTransfer(bool)
{
    if (ficout->text().trimmed().isEmpty())
        return fail(QStringLiteral("Fichier d'entrée"), ficout);
    if (!tabh->isChecked() && !excel->isChecked())
        return fail(QStringLiteral("Type de fichier invalide"), nullptr);
    if (trimBack(bib).isEmpty())
        return fail(QStringLiteral("Bibliothèque invalide"), bib);
    if (trimBack(fichier).isEmpty())
        return fail(QStringLiteral("Fichier invalide"), fichier);
    if (trimBack(mbr).isEmpty())
        return fail(QStringLiteral("Membre invalide"), mbr);
    if (!ajouter->isChecked() && !remplacer->isChecked())
        return fail(QStringLiteral("Option de membre invalide"), ajouter);
    return true;
}

void Tfubd::fillRecord(TransferRecord& r)
{
    r.library = padRight(toPc(bib->text()), kNameWidth);
    r.saveFile = padRight(toPc(fichier->text()), kNameWidth);
    r.hostObject = padRight(toPc(mbr->text()), kNameWidth);
    r.pcFile = toPc(ficout->text());
    r.firstLetter = excel->isChecked() ? 'O' : 'N';
    r.secondLetter = ajouter->isChecked() ? '1' : '0';
}

std::vector<ConfigEntry> Tfubd::transferEntries()
{
    return {
        {kSectionTransfert, "nficout", quoteValue(toPc(ficout->text()))},
        {kSectionTransfert, "typfic", quoteValue(excel->isChecked() ? "EXCEL" : "TABH")},
        {kSectionTransfert, "bib", quoteValue(toPc(bib->text()))},
        {kSectionTransfert, "fichier", quoteValue(toPc(fichier->text()))},
        {kSectionTransfert, "membre", quoteValue(toPc(mbr->text()))},
        {kSectionTransfert, "mbropt", quoteValue(ajouter->isChecked() ? "ADD" : "REPLACE")},
    };
}

void Tfubd::loadTransfer(const zep::IniDocument& doc)
{
    auto value = [&doc](const char* key) { return unquoteValue(doc.value(kSectionTransfert, key)); };
    ficout->setText(fromPc(value("nficout")));
    clearGroup({tabh, excel});
    std::string type = zep::upperCp1252(value("typfic"));
    if (type == "EXCEL")
        excel->setChecked(true);
    else if (type == "TABH")
        tabh->setChecked(true);
    bib->setText(fromPc(value("bib")));
    fichier->setText(fromPc(value("fichier")));
    mbr->setText(fromPc(value("membre")));
    clearGroup({ajouter, remplacer});
    std::string option = zep::upperCp1252(value("mbropt"));
    if (option == "ADD")
        ajouter->setChecked(true);
    else if (option == "REPLACE")
        remplacer->setChecked(true);
}

QString Tfubd::kindName() const { return QStringLiteral("UpLoad Base de données"); }

QString Tfubd::saveFilter() const { return QStringLiteral("Fichiers configuration ZEPXFER (*.ulc)|*.Ulc"); }

} // namespace zepxfer
