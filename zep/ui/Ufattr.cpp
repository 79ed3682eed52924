#include "Ufattr.h"

#include "screenview.h"

#include "zep/core/terminal/screen.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace zep::ui {

namespace {

constexpr int kLabelsPerRow = 7;

const char* const kExplanation = "Sur un attribut :\n"
                                 "Clic Gauche           = Changer couleur de la police\n"
                                 "Clic Gauche + SHIFT   = Changer couleur du fond (attribut en reverse)\n"
                                 "Clic Gauche + CONTROL = Rétablir valeur par défaut\n"
                                 "NB les attributs 2A 2B 2C sont clignotants (non traité actuellement)";

bool underlined(uint8_t a)
{
    uint8_t low = a & 0x07;
    return low >= 4 && low <= 6;
}
std::size_t entryOf(uint8_t a) { return std::size_t(a - core::kAttrFirst); }

QFont courierBold()
{
    QFont f(QStringLiteral("Courier New"));
    f.setStyleHint(QFont::TypeWriter);
    f.setBold(true);
    return f;
}

} // namespace

AttrLabel::AttrLabel(uint8_t attribute, QWidget* parent)
    : QLabel(QStringLiteral("%1").arg(attribute, 2, 16, QLatin1Char('0')).toUpper(), parent), attribute_(attribute)
{
    setObjectName(QStringLiteral("attr%1").arg(text()));
    setAlignment(Qt::AlignCenter);
    setAutoFillBackground(true);
    setMinimumSize(36, 24);
    QFont f = courierBold();
    f.setUnderline(underlined(attribute));
    setFont(f);
}

void AttrLabel::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked(e->modifiers());
    QLabel::mouseReleaseEvent(e);
}

Tfattr::Tfattr(AttrTable& current, bool& builtinSwitch, QWidget* parent)
    : QDialog(parent), current_(current), builtinSwitch_(builtinSwitch), working_(current)
{
    setObjectName("fattr");
    setWindowTitle(QStringLiteral("  Attributs AS400 - en Hexadécimal"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(QString::fromUtf8(kExplanation));
    text->setTextFormat(Qt::PlainText);
    text->setFont(courierBold());
    layout->addWidget(text);

    auto* grid = new QGridLayout;
    int n = 0;
    for (int a = core::kAttrFirst; a <= core::kAttrLast; ++a) {
        if (core::isNonDisplay(uint8_t(a)))
            continue;
        auto* l = new AttrLabel(uint8_t(a), this);
        connect(l, &AttrLabel::clicked, this, [this, l](Qt::KeyboardModifiers m) { labelClick(l->attribute(), m); });
        grid->addWidget(l, n / kLabelsPerRow, n % kLabelsPerRow);
        labels_.push_back(l);
        ++n;
    }
    layout->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    auto add = [&](const char* name, const QString& caption, auto slot) {
        auto* b = new QPushButton(caption);
        b->setObjectName(name);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
        return b;
    };
    add("retablir", QStringLiteral("Tout rétablir"), &Tfattr::retablirClick);
    add("valider", QStringLiteral("Valider"), &Tfattr::validerClick);
    temporaire_ = add("temporaire", QString(), &Tfattr::temporaireClick);
    fermer_ = add("Fermer", QStringLiteral("Abandonner"), &Tfattr::FermerClick);
    layout->addLayout(buttons);
}

AttrLabel* Tfattr::label(uint8_t attribute) const
{
    for (AttrLabel* l : labels_)
        if (l->attribute() == attribute)
            return l;
    return nullptr;
}

void Tfattr::paintLabel(AttrLabel* l)
{
    const AttrEntry& e = working_[entryOf(l->attribute())];
    QPalette pal = l->palette();
    pal.setColor(QPalette::Window, e.backgroundFlag ? fromBgr(e.background) : QColor(Qt::black));
    pal.setColor(QPalette::WindowText, fromBgr(e.text));
    l->setPalette(pal);
}

void Tfattr::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    working_ = current_;
    for (AttrLabel* l : labels_)
        paintLabel(l);
    temporaire_->setText(builtinSwitch_ ? QStringLiteral("Utiliser attributs utilisateur")
                                        : QStringLiteral("Utiliser attributs par défault"));
    fermer_->setFocus();
}

std::optional<QColor> Tfattr::chooseColour(const QColor& start)
{
    QColorDialog dlg(start, this);
    dlg.setObjectName("colourDialog");
    dlg.setOption(QColorDialog::DontUseNativeDialog);
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.selectedColor();
}

void Tfattr::labelClick(uint8_t attribute, Qt::KeyboardModifiers modifiers)
{
    AttrLabel* l = label(attribute);
    if (!l)
        return;
    AttrEntry& e = working_[entryOf(attribute)];
    const bool shift = modifiers & Qt::ShiftModifier, ctrl = modifiers & Qt::ControlModifier;
    if (shift && ctrl)
        return;
    if (ctrl) {
        const AttrEntry& b = builtinAttrTable()[entryOf(attribute)];
        e.text = b.text;
        e.background = b.background;
    } else if (shift) {
        if (!e.backgroundFlag)
            return;
        if (auto c = chooseColour(fromBgr(e.background)))
            e.background = toBgr(*c);
    } else if (auto c = chooseColour(fromBgr(e.text))) {
        e.text = toBgr(*c);
    }
    paintLabel(l);
}

void Tfattr::retablirClick()
{
    working_ = builtinAttrTable();
    for (AttrLabel* l : labels_)
        paintLabel(l);
}

void Tfattr::validerClick()
{
    current_ = working_;
    builtinSwitch_ = false;
    done(kValidated);
}

void Tfattr::temporaireClick()
{
    builtinSwitch_ = !builtinSwitch_;
    done(kSwitched);
}

void Tfattr::FermerClick() { done(kAbandoned); }

void Tfattr::reject() { FermerClick(); }

} // namespace zep::ui
