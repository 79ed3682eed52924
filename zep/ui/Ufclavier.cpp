#include "Ufclavier.h"

#include "keyevents.h"
#include "messages.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zep::ui {

namespace {
constexpr const char* kFilter = "Clavier (*.ini);;Tous les fichiers (*)";
QString text(const std::string& utf8) { return QString::fromStdString(utf8); }
} // namespace

ChordEdit::ChordEdit(QWidget* parent) : QLineEdit(parent)
{
    setReadOnly(true);
    setPlaceholderText(QStringLiteral("Appuyez sur une touche"));
}

void ChordEdit::setChord(std::optional<core::Chord> c)
{
    chord_ = c;
    setText(c ? chordLabel(*c) : QString());
    emit chordChanged();
}

bool ChordEdit::event(QEvent* e)
{
    // Every key is a chord to show, Tab, Return and Esc included.
    switch (e->type()) {
    case QEvent::ShortcutOverride:
        e->accept();
        return true;
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(e);
        if (!k->isAutoRepeat())
            if (auto c = reader_.press(keyCode(*k), modifierBits(k->modifiers())))
                setChord(*c);
        return true;
    }
    case QEvent::KeyRelease: {
        auto* k = static_cast<QKeyEvent*>(e);
        if (!k->isAutoRepeat())
            if (auto c = reader_.release(keyCode(*k)))
                setChord(*c);
        return true;
    }
    default:
        return QLineEdit::event(e);
    }
}

Tfclavier::Tfclavier(const core::KeyMap& map, std::vector<Reserved> reserved, QWidget* parent)
    : QDialog(parent), map_(map), reserved_(std::move(reserved))
{
    setObjectName("fclavier");
    setWindowTitle(QStringLiteral("Clavier"));
    auto* layout = new QVBoxLayout(this);

    table_ = new QTableWidget(core::kKeyActionCount, 2, this);
    table_->setObjectName("tactions");
    table_->setHorizontalHeaderLabels({QStringLiteral("Action"), QStringLiteral("Touches")});
    table_->verticalHeader()->hide();
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->horizontalHeader()->setStretchLastSection(true);
    // The keyboard stays on the chord edit: the table and buttons take the mouse.
    table_->setFocusPolicy(Qt::NoFocus);
    for (int i = 0; i < core::kKeyActionCount; ++i) {
        auto* item = new QTableWidgetItem(text(core::actionLabel(core::KeyAction(i))));
        item->setToolTip(text(core::actionName(core::KeyAction(i))));
        table_->setItem(i, 0, item);
        table_->setItem(i, 1, new QTableWidgetItem);
    }
    layout->addWidget(table_);

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Touche :")));
    edit_ = new ChordEdit(this);
    edit_->setObjectName("etouche");
    row->addWidget(edit_, 1);
    auto* assign = new QPushButton(QStringLiteral("Attribuer"));
    assign->setObjectName("battribuer");
    row->addWidget(assign);
    auto* remove = new QPushButton(QStringLiteral("Retirer"));
    remove->setObjectName("bretirer");
    row->addWidget(remove);
    layout->addLayout(row);

    conflict_ = new QLabel(this);
    conflict_->setObjectName("lconflit");
    conflict_->setTextFormat(Qt::PlainText);
    conflict_->setWordWrap(true);
    layout->addWidget(conflict_);
    layout->addWidget(new QLabel(QStringLiteral("Ctrl seul agit à l'appui ; Maj et Alt seuls au relâchement.")));

    auto* buttons = new QHBoxLayout;
    const struct {
        const char* name;
        const char* caption;
        void (Tfclavier::*slot)();
    } kButtons[] = {
        {"bdefaut", "Par défaut", &Tfclavier::bdefautClick},
        {"bimporter", "Importer...", &Tfclavier::bimporterClick},
        {"bexporter", "Exporter...", &Tfclavier::bexporterClick},
    };
    for (const auto& b : kButtons) {
        auto* button = new QPushButton(QString::fromUtf8(b.caption));
        button->setObjectName(b.name);
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QPushButton::clicked, this, b.slot);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName("bok");
    auto* cancel = new QPushButton(QStringLiteral("Annuler"));
    cancel->setObjectName("bannuler");
    for (QPushButton* b : {assign, remove, ok, cancel}) {
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
    }
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    connect(assign, &QPushButton::clicked, this, &Tfclavier::battribuerClick);
    connect(remove, &QPushButton::clicked, this, &Tfclavier::bretirerClick);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(edit_, &ChordEdit::chordChanged, this, &Tfclavier::showConflict);
    connect(table_, &QTableWidget::itemSelectionChanged, this, &Tfclavier::showConflict);

    refresh();
    table_->resizeColumnToContents(0);
    resize(640, 560);
    selectAction(core::KeyAction::Enter);
    edit_->setFocus();
}

void Tfclavier::selectAction(core::KeyAction a) { table_->selectRow(int(a)); }

std::optional<core::KeyAction> Tfclavier::selectedAction() const
{
    int row = table_->currentRow();
    if (row < 0 || row >= core::kKeyActionCount || table_->selectedItems().isEmpty())
        return std::nullopt;
    return core::KeyAction(row);
}

void Tfclavier::refresh()
{
    for (int i = 0; i < core::kKeyActionCount; ++i) {
        QTableWidgetItem* item = table_->item(i, 1);
        item->setText(chordsLabel(map_.chords(core::KeyAction(i))));
        item->setToolTip(item->text()); // a long list does not fit its cell
    }
    showConflict();
}

// What the chord does now: another action, a menu item, or nothing.
void Tfclavier::showConflict()
{
    auto chord = edit_->chord();
    if (!chord) {
        conflict_->clear();
        return;
    }
    const QString name = chordLabel(*chord);
    if (!core::storable(*chord)) {
        conflict_->setText(name + QStringLiteral(" ne peut pas être attribuée."));
        return;
    }
    auto owner = map_.owner(*chord);
    auto target = selectedAction();
    if (owner && owner == target) {
        conflict_->setText(name + QStringLiteral(" est déjà attribuée à cette action."));
        return;
    }
    if (owner) {
        conflict_->setText(name + QStringLiteral(" est attribuée à « ") + text(core::actionLabel(*owner))
                           + QStringLiteral(" » : l'attribuer la lui retire."));
        return;
    }
    for (const Reserved& r : reserved_)
        if (r.chord == *chord) {
            conflict_->setText(name + QStringLiteral(" est le raccourci du menu « ") + r.label
                               + QStringLiteral(" » : l'attribuer le masque."));
            return;
        }
    conflict_->setText(name + QStringLiteral(" est libre."));
}

void Tfclavier::battribuerClick()
{
    auto chord = edit_->chord();
    auto target = selectedAction();
    if (!chord || !target || !core::storable(*chord))
        return;
    map_.bind(*target, *chord);
    refresh();
}

void Tfclavier::bretirerClick()
{
    if (auto chord = edit_->chord()) {
        map_.unbind(*chord);
        refresh();
    }
}

void Tfclavier::bdefautClick()
{
    map_ = core::KeyMap::defaults();
    refresh();
}

bool Tfclavier::importFrom(const QString& path)
{
    core::KeyMapResult r = core::loadKeyMap(path.toStdString());
    if (!r.error.empty()) {
        inform(this, QString::fromUtf8(kCaptionOh), text(r.error));
        return false;
    }
    map_ = r.map;
    refresh();
    return true;
}

bool Tfclavier::exportTo(const QString& path)
{
    if (core::saveKeyMap(path.toStdString(), map_))
        return true;
    inform(this, QString::fromUtf8(kCaptionOh),
           QStringLiteral("Le fichier clavier « ") + path + QStringLiteral(" » n'a pas pu être écrit."));
    return false;
}

void Tfclavier::bimporterClick()
{
    QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Importer un clavier"), QString(),
                                                QString::fromUtf8(kFilter));
    if (!path.isEmpty())
        importFrom(path);
}

void Tfclavier::bexporterClick()
{
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Exporter le clavier"),
                                                QStringLiteral("clavier.ini"), QString::fromUtf8(kFilter));
    if (!path.isEmpty())
        exportTo(path);
}

} // namespace zep::ui
