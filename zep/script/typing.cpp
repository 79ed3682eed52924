#include "zep/script/typing.h"

#include "common/text.h"

#include <array>
#include <map>

namespace zep::script {

namespace {

constexpr int kShiftCodesHoldingLast[] = {2, 4, 6}; // the terminal keeps their last cell

// Unicode -> windows-1252, for the characters a field can hold.
const std::map<char32_t, uint8_t>& hostableChars()
{
    static const std::map<char32_t, uint8_t> table = [] {
        std::map<char32_t, uint8_t> m;
        for (int b = 0x20; b <= 0xFF; ++b) {
            char32_t u = cp1252ToUnicode(uint8_t(b));
            if (u >= 0x20 && u != 0x7F && !(u >= 0x80 && u <= 0x9F))
                m.emplace(u, uint8_t(b));
        }
        return m;
    }();
    return table;
}

// The next code point of s at i, or -1 when the bytes are not UTF-8.
long nextCodePoint(std::string_view s, std::size_t& i)
{
    uint8_t b = uint8_t(s[i++]);
    if (b < 0x80)
        return b;
    int extra = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0)
        return -1;
    long cp = b & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        if (i >= s.size() || (uint8_t(s[i]) & 0xC0) != 0x80)
            return -1;
        cp = (cp << 6) | (uint8_t(s[i++]) & 0x3F);
    }
    static constexpr long kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return -1;
    return cp;
}

std::string shown(uint8_t pc) { return "\xC2\xAB " + cp1252ToUtf8(std::string(1, char(pc))) + " \xC2\xBB"; }

std::string where(const core::FieldRecord& f)
{
    return "ligne " + std::to_string(f.row) + ", colonne " + std::to_string(f.col);
}

const char* ruleText(uint8_t shiftCode)
{
    switch (shiftCode) {
    case core::kShiftNumericOnly: return "zone num\xC3\xA9rique : chiffres, blanc, + - , .";
    case core::kShiftDigitsOnly: return "chiffres seulement";
    default: return "r\xC3\xA8gle de la zone";
    }
}

} // namespace

std::optional<std::string> toHostableText(std::string_view utf8, std::string& pc)
{
    pc.clear();
    const auto& table = hostableChars();
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t start = i;
        long cp = nextCodePoint(utf8, i);
        if (cp < 0)
            return "Texte incorrect : il n'est pas en UTF-8";
        if (cp < 0x20 || cp == 0x7F)
            return "Caract\xC3\xA8re de contr\xC3\xB4le " + std::to_string(cp) + " refus\xC3\xA9 dans le texte";
        auto it = table.find(char32_t(cp));
        if (it == table.end())
            return "Caract\xC3\xA8re \xC2\xAB " + std::string(utf8.substr(start, i - start))
                + " \xC2\xBB impossible \xC3\xA0 envoyer : absent de la page de code 1252";
        pc += char(it->second);
    }
    return std::nullopt;
}

std::optional<std::string> typingRefusal(core::Terminal& t, uint8_t pc)
{
    core::Screen& s = t.screen;
    core::Cell cursor{s.state.cursorRow, s.state.cursorCol};
    s.edit = cursor;
    const core::FieldRecord* f = t.findFieldAtCursor();
    if (!f)
        return "Curseur hors d'une zone de saisie (ligne " + std::to_string(cursor.row) + ", colonne "
            + std::to_string(cursor.col) + ") : " + shown(pc) + " non tap\xC3\xA9";
    if (f->isSelection)
        return "Zone de choix en " + where(*f) + " : cursor sur le choix puis key enter";
    core::Cell end = s.fieldEnd(*f);
    bool onLast = cursor == end;
    if (onLast && !(f->ffw2 & core::kFfw2AutoEnter))
        for (int code : kShiftCodesHoldingLast)
            if (f->shiftCode() == code)
                return "Caract\xC3\xA8re " + shown(pc) + " refus\xC3\xA9 : la derni\xC3\xA8re position de la zone en "
                    + where(*f) + " ne prend pas de caract\xC3\xA8re";
    if (t.session.insertMode) {
        int off = s.offset(end.row, end.col);
        if (onLast || (off >= 0 && s.displayBuffer[std::size_t(off)] != core::kPcBlank))
            return "Zone pleine en mode insertion en " + where(*f) + " : " + shown(pc) + " non tap\xC3\xA9";
    }
    if (t.checkTypedChar(*f, pc) == 0)
        return "Caract\xC3\xA8re " + shown(pc) + " refus\xC3\xA9 par la zone en " + where(*f) + " ("
            + ruleText(f->shiftCode()) + ")";
    return std::nullopt;
}

} // namespace zep::script
