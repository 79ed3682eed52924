#include "zep/core/keys/keys.h"


#include "common/text.h"

namespace zep::core {

namespace {

struct KeyName {
    uint32_t key;
    const char* name; // the first name of a key is the one written
};
constexpr KeyName kKeyNames[] = {
    {key::Space, "Space"},       {key::Escape, "Esc"},        {key::Escape, "Escape"},
    {key::Tab, "Tab"},           {key::Backtab, "Backtab"},   {key::Backspace, "Backspace"},
    {key::Return, "Return"},     {key::Enter, "Enter"},       {key::Insert, "Ins"},
    {key::Insert, "Insert"},     {key::Delete, "Del"},        {key::Delete, "Delete"},
    {key::Pause, "Pause"},       {key::Print, "Print"},       {key::SysReq, "SysReq"},
    {key::Clear, "Clear"},       {key::Home, "Home"},         {key::End, "End"},
    {key::Left, "Left"},         {key::Up, "Up"},             {key::Right, "Right"},
    {key::Down, "Down"},         {key::PageUp, "PgUp"},       {key::PageDown, "PgDown"},
    {key::CapsLock, "CapsLock"}, {key::NumLock, "NumLock"},   {key::ScrollLock, "ScrollLock"},
    {key::Menu, "Menu"},         {key::Help, "Help"},
    {key::ControlL, "Control_L"}, {key::ControlR, "Control_R"}, {key::ShiftL, "Shift_L"},
    {key::ShiftR, "Shift_R"},     {key::AltL, "Alt_L"},         {key::AltR, "Alt_R"},
};

struct ModName {
    uint8_t bit;
    const char* name;
};
// In the order Qt writes them.
constexpr ModName kModNames[] = {
    {mod::Meta, "Meta"}, {mod::Ctrl, "Ctrl"}, {mod::Alt, "Alt"}, {mod::Shift, "Shift"}, {mod::Keypad, "Num"}};

// The modifier bit a lone modifier key holds itself.
uint8_t ownModifier(uint32_t k)
{
    switch (k) {
    case key::ControlL:
    case key::ControlR: return mod::Ctrl;
    case key::ShiftL:
    case key::ShiftR: return mod::Shift;
    case key::AltL:
    case key::AltR: return mod::Alt;
    default: return 0;
    }
}

// One UTF-8 character of Latin-1, or nothing.
std::optional<uint32_t> latin1Char(std::string_view s)
{
    if (s.size() == 1 && uint8_t(s[0]) < 0x80)
        return uint8_t(s[0]);
    if (s.size() == 2 && (uint8_t(s[0]) == 0xC2 || uint8_t(s[0]) == 0xC3) && (uint8_t(s[1]) & 0xC0) == 0x80)
        return uint32_t((uint8_t(s[0]) & 0x1F) << 6 | (uint8_t(s[1]) & 0x3F));
    return std::nullopt;
}

// Key code of a printable character: Qt keys letters by their capital.
std::optional<uint32_t> charKey(uint32_t c)
{
    if (c <= 0x20 || (c >= 0x7F && c <= 0xA0))
        return std::nullopt;
    if (c >= 'a' && c <= 'z')
        return c - 0x20;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return c - 0x20;
    return c;
}

std::optional<uint32_t> keyFromName(std::string_view name)
{
    for (const KeyName& k : kKeyNames)
        if (equalsNoCase(name, k.name))
            return k.key;
    if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
        int n = 0;
        for (char ch : name.substr(1)) {
            if (ch < '0' || ch > '9' || n > 35)
                return std::nullopt;
            n = n * 10 + (ch - '0');
        }
        if (name[1] != '0' && n >= 1 && n <= 35)
            return key::function(n);
        return std::nullopt;
    }
    if (auto c = latin1Char(name))
        return charKey(*c);
    return std::nullopt;
}

std::string keyName(uint32_t k)
{
    for (const KeyName& n : kKeyNames)
        if (n.key == k)
            return n.name;
    if (k >= key::F1 && k <= key::F35) {
        std::string name = "F";
        name += std::to_string(k - key::F1 + 1);
        return name;
    }
    if (k < 0x80)
        return std::string(1, char(k));
    if (k <= 0xFF)
        return {char(0xC0 | (k >> 6)), char(0x80 | (k & 0x3F))};
    return {};
}

} // namespace

bool isLoneModifier(uint32_t k) { return ownModifier(k) != 0; }

std::optional<Chord> parseChord(std::string_view text)
{
    text = trim(text);
    if (text.empty())
        return std::nullopt;
    // The key is after the last '+', unless the key is '+' itself ("Ctrl++", "+").
    std::string_view keyPart, modPart;
    if (text.back() == '+' && (text.size() == 1 || text[text.size() - 2] == '+')) {
        keyPart = "+";
        modPart = text.substr(0, text.size() >= 2 ? text.size() - 2 : 0);
    } else {
        auto plus = text.rfind('+');
        keyPart = plus == std::string_view::npos ? text : text.substr(plus + 1);
        modPart = plus == std::string_view::npos ? std::string_view() : text.substr(0, plus);
        if (plus != std::string_view::npos && modPart.empty())
            return std::nullopt;
    }
    Chord c;
    for (bool more = !modPart.empty(); more;) {
        auto plus = modPart.find('+');
        std::string_view word = trim(modPart.substr(0, plus));
        bool known = false;
        for (const ModName& m : kModNames)
            if (equalsNoCase(word, m.name)) {
                c.mods |= m.bit;
                known = true;
            }
        if (!known)
            return std::nullopt;
        more = plus != std::string_view::npos;
        if (more)
            modPart.remove_prefix(plus + 1);
    }
    auto k = keyFromName(trim(keyPart));
    if (!k)
        return std::nullopt;
    c.key = *k;
    if (isLoneModifier(c.key) && c.mods != 0)
        return std::nullopt;
    if (c.key == key::Backtab) {
        c.key = key::Tab;
        c.mods |= mod::Shift;
    }
    return c;
}

std::string chordText(const Chord& c)
{
    std::string out;
    for (const ModName& m : kModNames)
        if (c.mods & m.bit)
            out += std::string(m.name) + "+";
    return out + keyName(c.key);
}

std::optional<Chord> ChordReader::press(uint32_t k, uint8_t mods)
{
    const uint8_t own = ownModifier(k);
    if (!own) {
        pending_ = 0;
        if (k == key::Backtab) {
            k = key::Tab;
            mods |= mod::Shift;
        }
        return Chord{k, mods};
    }
    const bool alone = (mods & ~(own | mod::Keypad)) == 0;
    if (own == mod::Ctrl) {
        pending_ = 0;
        return alone ? std::optional<Chord>(Chord{k, 0}) : std::nullopt;
    }
    pending_ = alone ? k : 0;
    return std::nullopt;
}

std::optional<Chord> ChordReader::release(uint32_t k)
{
    if (k == 0 || k != pending_)
        return std::nullopt;
    pending_ = 0;
    return Chord{k, 0};
}

} // namespace zep::core
