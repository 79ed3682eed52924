#include "zep/core/terminal.h"

namespace zep::core {

std::string_view readModeText(ReadMode m)
{
    switch (m) {
    case ReadMode::InputFields: return "READ INPUT FIELDS";
    case ReadMode::MdtFields: return "READ MDT FIELDS";
    default: return "";
    }
}

uint8_t aidForButton(int button) { return 0; }

Terminal::Terminal(TerminalView& view) : view_(view) {}
void Terminal::setHostTable(std::span<const uint8_t, 256>) {}
void Terminal::processScreenMessage(std::span<const uint8_t>) {}
void Terminal::hostUnlock() {}
void Terminal::lockKeyboard() {}
void Terminal::unlockKeyboard() {}
void Terminal::interpretCommands(std::span<const uint8_t>) {}
FieldRecord* Terminal::findFieldAtCursor() { return nullptr; }
int Terminal::nextInputField(int) const { return 0; }
uint8_t Terminal::checkTypedChar(const FieldRecord&, uint8_t ch) const { return ch; }
void Terminal::insertChar(FieldRecord&, uint8_t) {}
void Terminal::deleteChar(FieldRecord&, bool) {}
void Terminal::fieldExit(FieldRecord&) {}
void Terminal::sortFields() {}
void Terminal::rebuildDisplay() {}
void Terminal::placeCursor() {}
void Terminal::layoutFields() {}
uint8_t Terminal::shownChar(int, int) const { return ' '; }
bool Terminal::sendAidRecord(uint8_t, bool) { return false; }
void Terminal::sendHelpInError() {}
void Terminal::sendAttn() {}
void Terminal::sendSysReq(std::string_view) {}
void Terminal::sendSavedImage(bool) {}
void Terminal::sendScreenBuffer() {}
void Terminal::typeChar(uint8_t) {}
void Terminal::keyReset() {}
void Terminal::keyNewLine() {}
void Terminal::keyInsert() {}
void Terminal::keyFieldExit() {}
void Terminal::keyFieldExitReleased() {}
void Terminal::keyDelete() {}
void Terminal::keyBackspace() {}
void Terminal::keyTab() {}
void Terminal::keyBackTab() {}
void Terminal::moveCursor(Move) {}
void Terminal::clickCell(int, int) {}
void Terminal::sendAid(int, bool) {}
void Terminal::attn() {}
void Terminal::sysReq(std::string_view) {}
std::string Terminal::copyText(const CellRect&) const { return {}; }
std::string Terminal::copyAppendText(std::string_view, const CellRect&) const { return {}; }
void Terminal::paste(std::string_view) {}
void Terminal::pasteInField(std::string_view) {}
bool Terminal::cursorInField() { return false; }
std::string Terminal::positionText() const { return {}; }

} // namespace zep::core
