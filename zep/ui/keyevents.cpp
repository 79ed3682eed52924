#include "keyevents.h"

#include <QKeyEvent>

namespace zep::ui {

namespace k = core::key;

// The core keeps Qt's key numbers.
static_assert(k::Escape == Qt::Key_Escape && k::Tab == Qt::Key_Tab && k::Backtab == Qt::Key_Backtab);
static_assert(k::Return == Qt::Key_Return && k::Enter == Qt::Key_Enter && k::Insert == Qt::Key_Insert);
static_assert(k::Delete == Qt::Key_Delete && k::Print == Qt::Key_Print && k::PageUp == Qt::Key_PageUp);
static_assert(k::PageDown == Qt::Key_PageDown && k::Left == Qt::Key_Left && k::Down == Qt::Key_Down);
static_assert(k::Control == Qt::Key_Control && k::Shift == Qt::Key_Shift && k::Alt == Qt::Key_Alt);
static_assert(k::F1 == Qt::Key_F1 && k::F35 == Qt::Key_F35 && k::Help == Qt::Key_Help);

namespace {

// X11 keysyms and scan codes of the modifier keys.
struct SideKey {
    int qtKey;
    quint32 keysym;
    quint32 scan;
    uint32_t code;
};
constexpr SideKey kSideKeys[] = {
    {Qt::Key_Control, 0xffe3, 37, k::ControlL}, {Qt::Key_Control, 0xffe4, 105, k::ControlR},
    {Qt::Key_Shift, 0xffe1, 50, k::ShiftL},     {Qt::Key_Shift, 0xffe2, 62, k::ShiftR},
    {Qt::Key_Alt, 0xffe9, 64, k::AltL},         {Qt::Key_Alt, 0xffea, 108, k::AltR},
};

struct SideName {
    uint32_t code;
    const char* label;
};
constexpr SideName kSideNames[] = {
    {k::ControlL, "Ctrl gauche"}, {k::ControlR, "Ctrl droit"}, {k::ShiftL, "Maj gauche"},
    {k::ShiftR, "Maj droite"},    {k::AltL, "Alt gauche"},     {k::AltR, "Alt droit"},
};

} // namespace

uint32_t keyCode(const QKeyEvent& e)
{
    const int key = e.key();
    for (const SideKey& s : kSideKeys)
        if (key == s.qtKey && e.nativeVirtualKey() == s.keysym)
            return s.code;
    for (const SideKey& s : kSideKeys)
        if (key == s.qtKey && e.nativeScanCode() == s.scan)
            return s.code;
    return uint32_t(key);
}

uint8_t modifierBits(Qt::KeyboardModifiers mods)
{
    uint8_t bits = 0;
    if (mods & Qt::ShiftModifier)
        bits |= core::mod::Shift;
    if (mods & Qt::ControlModifier)
        bits |= core::mod::Ctrl;
    if (mods & Qt::AltModifier)
        bits |= core::mod::Alt;
    if (mods & Qt::MetaModifier)
        bits |= core::mod::Meta;
    if (mods & Qt::KeypadModifier)
        bits |= core::mod::Keypad;
    return bits;
}

namespace {
Qt::KeyboardModifiers qtModifiers(uint8_t bits)
{
    Qt::KeyboardModifiers mods;
    if (bits & core::mod::Shift)
        mods |= Qt::ShiftModifier;
    if (bits & core::mod::Ctrl)
        mods |= Qt::ControlModifier;
    if (bits & core::mod::Alt)
        mods |= Qt::AltModifier;
    if (bits & core::mod::Meta)
        mods |= Qt::MetaModifier;
    if (bits & core::mod::Keypad)
        mods |= Qt::KeypadModifier;
    return mods;
}
} // namespace

std::optional<core::Chord> chordOf(const QKeySequence& s)
{
    if (s.isEmpty())
        return std::nullopt;
    QKeyCombination c = s[0];
    return core::Chord{uint32_t(c.key()), modifierBits(c.keyboardModifiers())};
}

QString chordLabel(const core::Chord& c)
{
    for (const SideName& s : kSideNames)
        if (s.code == c.key)
            return QString::fromUtf8(s.label);
    const QString text = QKeySequence(QKeyCombination(qtModifiers(c.mods), Qt::Key(c.key))).toString(QKeySequence::NativeText);
    // The two Enter keys as a French keyboard names them ("Retour" is Qt's word for Return).
    QString own;
    if (c.key == k::Return)
        own = QStringLiteral("Entrée");
    else if (c.key == k::Enter)
        own = QStringLiteral("Entrée du pavé");
    const QString qtName = QKeySequence(QKeyCombination(Qt::Key(c.key))).toString(QKeySequence::NativeText);
    if (own.isEmpty() || !text.endsWith(qtName))
        return text;
    return text.left(text.size() - qtName.size()) + own;
}

QString chordsLabel(const std::vector<core::Chord>& chords)
{
    if (chords.empty())
        return QStringLiteral("Aucune touche");
    QStringList parts;
    for (const core::Chord& c : chords)
        parts << chordLabel(c);
    return parts.join(QStringLiteral(" ; "));
}

} // namespace zep::ui
