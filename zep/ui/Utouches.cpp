#include "Utouches.h"

#include "Uform.h"
#include "keyevents.h"

#include "zep/core/terminal/terminal.h"

#include <QPushButton>

namespace zep::ui {

QString Tftouches::buttonName(int n) { return QStringLiteral("sb%1").arg(n, 2, 10, QLatin1Char('0')); }

QString Tftouches::buttonCaption(int n)
{
    switch (n) {
    case core::kButtonEnter: return QStringLiteral("Enter");
    case core::kButtonHelp: return QStringLiteral("Aide");
    case core::kButtonRollDown: return QStringLiteral("P.P.");
    case core::kButtonRollUp: return QStringLiteral("P.S.");
    default: return QStringLiteral("F%1").arg(n, 2, 10, QLatin1Char('0'));
    }
}

core::KeyAction Tftouches::buttonAction(int n)
{
    switch (n) {
    case core::kButtonEnter: return core::KeyAction::Enter;
    case core::kButtonHelp: return core::KeyAction::Help;
    case core::kButtonRollDown: return core::KeyAction::PageUp;
    case core::kButtonRollUp: return core::KeyAction::PageDown;
    default: return core::functionAction(n);
    }
}

void Tftouches::setTips(const core::KeyMap& map)
{
    for (int n = 1; n <= kPanelButtons; ++n)
        button(n)->setToolTip(chordsLabel(map.chords(buttonAction(n))));
}

Tftouches::Tftouches(Tzform* form, bool flat)
    : QWidget(form, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName("ftouches");
    setAttribute(Qt::WA_ShowWithoutActivating);
    QFont f(QStringLiteral("Courier New"));
    f.setStyleHint(QFont::TypeWriter);
    f.setBold(true);
    setFont(f);
    for (int n = 1; n <= kPanelButtons; ++n) {
        auto* b = new QPushButton(buttonCaption(n), this);
        b->setObjectName(buttonName(n));
        b->setFocusPolicy(Qt::NoFocus);
        b->setFlat(flat);
        if (n == core::kButtonEnter)
            b->setStyleSheet("color: red;");
        if (n == core::kButtonHelp) {
            QFont bf = f;
            bf.setItalic(true);
            b->setFont(bf);
            b->setStyleSheet("color: blue;");
        }
        connect(b, &QPushButton::clicked, form, [form, n] { form->sendAid(n); });
        buttons_.push_back(b);
    }
    layoutButtons();
}

void Tftouches::layoutButtons()
{
    int w = width() / kPanelColumns, h = height() / 2;
    for (int n = 1; n <= kPanelButtons; ++n) {
        int col, row;
        if (n <= 24) {
            col = (n - 1) % 12;
            row = (n - 1) / 12;
        } else {
            col = 12 + (n - 25) / 2;
            row = (n - 25) % 2;
        }
        buttons_[std::size_t(n - 1)]->setGeometry(col * w, row * h, w, h);
    }
}

void Tftouches::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    layoutButtons();
}

} // namespace zep::ui
