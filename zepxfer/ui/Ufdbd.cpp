#include "Ufdbd.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zepxfer {

namespace {
const QString kSqlDefault = QStringLiteral("select * from ");
}

Tfdbd::Tfdbd(AppState& state, QWidget* parent)
    : TransferForm(Kind::SqlDownload, QStringLiteral(" DownLoad Base de Données"), state, parent)
{
    setObjectName(QStringLiteral("fdbd"));
    reqsql = new QPlainTextEdit(this);
    reqsql->setObjectName(QStringLiteral("reqsql"));
    reqsql->setTabChangesFocus(true);
    reqsql->installEventFilter(this);
    reqsql->setFixedHeight(80);
    addField(QStringLiteral("Requête SQL"), reqsql);

    ficout = new QLineEdit(this);
    ficout->setObjectName(QStringLiteral("ficout"));
    onDoubleClick(ficout, [this] { chooseInto(ficout, UiHooks::FileMode::Save); });
    addField(QStringLiteral("Fichier de sortie "), ficout);

    typout = new QGroupBox(QStringLiteral(" Type de sortie "), this);
    typout->setObjectName(QStringLiteral("typout"));
    auto* box = new QVBoxLayout(typout);
    csv = new QRadioButton(QStringLiteral("CSV"), typout);
    text = new QRadioButton(QStringLiteral("Texte"), typout);
    tabh = new QRadioButton(QStringLiteral("Texte (Tabulations Horizontales) "), typout);
    dosdir = new QRadioButton(QStringLiteral("DOS Direct"), typout);
    excel = new QRadioButton(QStringLiteral("Excel"), typout);
    const char* names[] = {"csv", "text", "tabh", "dosdir", "excel"};
    int i = 0;
    for (QRadioButton* b : types()) {
        b->setObjectName(QLatin1String(names[i++]));
        box->addWidget(b);
    }
    addWidget(typout);

    zipper = new QCheckBox(QStringLiteral("Zipper"), this);
    zipper->setObjectName(QStringLiteral("zipper"));
    entete = new QCheckBox(QStringLiteral("En-têtes de Colonnes"), this);
    entete->setObjectName(QStringLiteral("entete"));
    addWidget(zipper);
    addWidget(entete);
    finishLayout();
}

void Tfdbd::FormActivate()
{
    if (reqsql->toPlainText().trimmed().isEmpty())
        reqsql->setPlainText(kSqlDefault);
}

bool Tfdbd::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate || e->type() == QEvent::Show)
        FormActivate();
    return TransferForm::event(e);
}

bool Tfdbd::eventFilter(QObject* watched, QEvent* e)
{
    // The memo makes no new lines: Enter goes to the form.
    if (watched == reqsql && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            keyPressEvent(k);
            return true;
        }
    }
    return TransferForm::eventFilter(watched, e);
}

char Tfdbd::typeLetter() const
{
    char letter = '1';
    for (QRadioButton* b : types()) {
        if (b->isChecked())
            return letter;
        ++letter;
    }
    return 0;
}

bool Tfdbd::checkTransfer(bool)
{
    QString sql = reqsql->toPlainText().trimmed();
    reqsql->setPlainText(sql);
    if (sql.isEmpty() || sql.toUpper() == QStringLiteral("SELECT * FROM"))
        return fail(QStringLiteral("Requête SQL invalide"), reqsql);
    if (!typeLetter())
        return fail(QStringLiteral("Type de sortie invalide"), csv);
    if (ficout->text().trimmed().isEmpty())
        return fail(QStringLiteral("Fichier de sortie invalide"), ficout);
    return true;
}

void Tfdbd::fillRecord(TransferRecord& r)
{
    r.typeLetter = typeLetter();
    r.firstLetter = zipper->isChecked() ? 'O' : 'N';
    r.secondLetter = entete->isChecked() ? 'O' : 'N';
    r.hostObject = toPc(reqsql->toPlainText());
    r.pcFile = toPc(ficout->text());
}

std::vector<ConfigEntry> Tfdbd::transferEntries()
{
    return {
        {kSectionTransfert, "reqsql", quoteValue(toPc(reqsql->toPlainText()))},
        {kSectionTransfert, "typout", std::string(1, typeLetter())},
        {kSectionTransfert, "nficout", quoteValue(toPc(ficout->text()))},
        {kSectionTransfert, "zipper", zipper->isChecked() ? "O" : "N"},
        {kSectionTransfert, "entete", entete->isChecked() ? "O" : "N"},
    };
}

void Tfdbd::loadTransfer(const zep::IniDocument& doc)
{
    reqsql->setPlainText(fromPc(unquoteValue(doc.value(kSectionTransfert, "reqsql"))));
    clearGroup(types());
    std::string type = doc.value(kSectionTransfert, "typout");
    if (type.size() == 1 && type[0] >= '1' && type[0] <= '5')
        types()[std::size_t(type[0] - '1')]->setChecked(true);
    ficout->setText(fromPc(unquoteValue(doc.value(kSectionTransfert, "nficout"))));
    zipper->setChecked(letterOf(doc.value(kSectionTransfert, "zipper")) == 'O');
    entete->setChecked(letterOf(doc.value(kSectionTransfert, "entete")) == 'O');
}

QString Tfdbd::kindName() const { return QStringLiteral("DownLoad Base de Données"); }

} // namespace zepxfer
