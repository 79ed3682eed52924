#include "zep/script/keys.h"

#include "common/text.h"

namespace zep::script {

namespace {

struct KeyNameEntry {
    ScriptKey key;
    const char* name;
};
constexpr KeyNameEntry kNames[] = {
    {ScriptKey::Enter, "enter"},         {ScriptKey::Help, "help"},
    {ScriptKey::PageUp, "pageup"},       {ScriptKey::PageDown, "pagedown"},
    {ScriptKey::Attn, "attn"},           {ScriptKey::SysReq, "sysreq"},
    {ScriptKey::Reset, "reset"},         {ScriptKey::Tab, "tab"},
    {ScriptKey::BackTab, "backtab"},     {ScriptKey::FieldExit, "fieldexit"},
    {ScriptKey::FieldPlus, "fieldplus"}, {ScriptKey::FieldMinus, "fieldminus"},
    {ScriptKey::NewLine, "newline"},     {ScriptKey::Insert, "insert"},
    {ScriptKey::Delete, "delete"},       {ScriptKey::Backspace, "backspace"},
    {ScriptKey::Up, "up"},               {ScriptKey::Down, "down"},
    {ScriptKey::Left, "left"},           {ScriptKey::Right, "right"},
    {ScriptKey::WordLeft, "wordleft"},   {ScriptKey::WordRight, "wordright"},
};

constexpr int kFunctionKeys = 24;

bool isFunction(ScriptKey k) { return k >= ScriptKey::F1 && k <= ScriptKey::F24; }
int functionNumber(ScriptKey k) { return int(k) - int(ScriptKey::F1) + 1; }

} // namespace

std::optional<ScriptKey> keyFromName(std::string_view name)
{
    std::string n = lowerAscii(name);
    for (const KeyNameEntry& e : kNames)
        if (n == e.name)
            return e.key;
    if (n.size() >= 2 && n.size() <= 3 && n[0] == 'f' && n[1] >= '1' && n[1] <= '9') {
        int number = 0;
        for (std::size_t i = 1; i < n.size(); ++i) {
            if (n[i] < '0' || n[i] > '9')
                return std::nullopt;
            number = number * 10 + (n[i] - '0');
        }
        if (number >= 1 && number <= kFunctionKeys)
            return ScriptKey(int(ScriptKey::F1) + number - 1);
    }
    return std::nullopt;
}

std::string keyName(ScriptKey k)
{
    if (isFunction(k))
        return "f" + std::to_string(functionNumber(k));
    for (const KeyNameEntry& e : kNames)
        if (e.key == k)
            return e.name;
    return {};
}

KeyNeeds keyNeeds(ScriptKey k, const core::SessionState& s)
{
    switch (k) {
    case ScriptKey::Enter:
    case ScriptKey::PageUp:
    case ScriptKey::PageDown: return KeyNeeds::Read;
    case ScriptKey::Help: return s.errorState ? KeyNeeds::Keyboard : KeyNeeds::Read;
    default: break;
    }
    if (isFunction(k))
        return s.keyDataIncluded[std::size_t(functionNumber(k) - 1)] ? KeyNeeds::Read : KeyNeeds::Keyboard;
    return KeyNeeds::Keyboard;
}

bool actsInError(ScriptKey k)
{
    return k == ScriptKey::Reset || k == ScriptKey::Help || k == ScriptKey::Attn || k == ScriptKey::SysReq;
}

bool sendsRecord(ScriptKey k)
{
    switch (k) {
    case ScriptKey::Enter:
    case ScriptKey::Help:
    case ScriptKey::PageUp:
    case ScriptKey::PageDown:
    case ScriptKey::Attn:
    case ScriptKey::SysReq: return true;
    default: return isFunction(k);
    }
}

void pressKey(core::Terminal& t, const KeyPress& k)
{
    using core::Move;
    if (isFunction(k.key)) {
        t.sendAid(functionNumber(k.key));
        return;
    }
    switch (k.key) {
    case ScriptKey::Enter: t.sendAid(core::kButtonEnter); break;
    case ScriptKey::Help: t.sendAid(core::kButtonHelp); break;
    case ScriptKey::PageUp: t.sendAid(core::kButtonRollDown); break;
    case ScriptKey::PageDown: t.sendAid(core::kButtonRollUp); break;
    case ScriptKey::Attn: t.attn(); break;
    case ScriptKey::SysReq: t.sysReq(k.option); break;
    case ScriptKey::Reset: t.keyReset(); break;
    case ScriptKey::Tab: t.keyTab(); break;
    case ScriptKey::BackTab: t.keyBackTab(); break;
    case ScriptKey::FieldExit:
    case ScriptKey::FieldPlus:
        // A press and its release: the latch only stops a held key from repeating.
        t.keyFieldExit();
        t.keyFieldExitReleased();
        break;
    case ScriptKey::FieldMinus: break;
    case ScriptKey::NewLine: t.keyNewLine(); break;
    case ScriptKey::Insert: t.keyInsert(); break;
    case ScriptKey::Delete: t.keyDelete(); break;
    case ScriptKey::Backspace: t.keyBackspace(); break;
    case ScriptKey::Up: t.moveCursor(Move::Up); break;
    case ScriptKey::Down: t.moveCursor(Move::Down); break;
    case ScriptKey::Left: t.moveCursor(Move::Left); break;
    case ScriptKey::Right: t.moveCursor(Move::Right); break;
    case ScriptKey::WordLeft: t.moveCursor(Move::WordLeft); break;
    case ScriptKey::WordRight: t.moveCursor(Move::WordRight); break;
    default: break;
    }
}

} // namespace zep::script
