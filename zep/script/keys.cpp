#include "zep/script/keys.h"

#include "zep/core/keys/keyactions.h"

#include "common/text.h"

namespace zep::script {

namespace {

using core::KeyAction;

struct ExtraName {
    ExtraKey key;
    const char* name;
};
constexpr ExtraName kExtras[] = {
    {ExtraKey::Backspace, "backspace"}, {ExtraKey::WordLeft, "wordleft"}, {ExtraKey::WordRight, "wordright"}};

bool isFunction(const KeyPress& k)
{
    return k.extra == ExtraKey::None && k.action >= KeyAction::F1 && k.action <= KeyAction::F24;
}
int functionNumber(const KeyPress& k) { return int(k.action) - int(KeyAction::F1) + 1; }

} // namespace

std::optional<KeyPress> keyFromName(std::string_view name)
{
    KeyPress k;
    if (auto a = core::actionFromName(name)) {
        k.action = *a;
        return k;
    }
    for (const ExtraName& e : kExtras)
        if (equalsNoCase(name, e.name)) {
            k.extra = e.key;
            return k;
        }
    return std::nullopt;
}

std::string keyName(const KeyPress& k)
{
    for (const ExtraName& e : kExtras)
        if (k.extra == e.key)
            return e.name;
    return core::actionName(k.action);
}

KeyNeeds keyNeeds(const KeyPress& k, const core::SessionState& s)
{
    if (isFunction(k))
        return s.keyDataIncluded[std::size_t(functionNumber(k) - 1)] ? KeyNeeds::Read : KeyNeeds::Keyboard;
    if (k.is(KeyAction::Enter) || k.is(KeyAction::PageUp) || k.is(KeyAction::PageDown))
        return KeyNeeds::Read;
    if (k.is(KeyAction::Help))
        return s.errorState ? KeyNeeds::Keyboard : KeyNeeds::Read;
    return KeyNeeds::Keyboard;
}

bool actsInError(const KeyPress& k)
{
    return k.is(KeyAction::Reset) || k.is(KeyAction::Help) || k.is(KeyAction::Attn) || k.is(KeyAction::SysReq);
}

bool sendsRecord(const KeyPress& k)
{
    return isFunction(k) || k.is(KeyAction::Enter) || k.is(KeyAction::Help) || k.is(KeyAction::PageUp)
        || k.is(KeyAction::PageDown) || k.is(KeyAction::Attn) || k.is(KeyAction::SysReq) || k.is(KeyAction::Clear);
}

void pressKey(core::Terminal& t, const KeyPress& k)
{
    switch (k.extra) {
    case ExtraKey::Backspace: t.keyBackspace(); return;
    case ExtraKey::WordLeft: t.moveCursor(core::Move::WordLeft); return;
    case ExtraKey::WordRight: t.moveCursor(core::Move::WordRight); return;
    case ExtraKey::None: break;
    }
    // The option a window's dialog would ask for is the command's own.
    if (k.action == KeyAction::SysReq)
        t.sysReq(k.option);
    else
        core::performKey(t, k.action);
    // The key goes up again: Field Exit's latch only stops a held key repeating.
    t.keyFieldExitReleased();
}

} // namespace zep::script
