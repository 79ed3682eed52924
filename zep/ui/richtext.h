#pragma once
// A note's rich text between the editor's document and the RTF model of zep/core.

#include "zep/core/channel/rtf.h"

class QTextDocument;

namespace zep::ui {

// Every run with its resolved font, size, style and colour (none when the text
// keeps the editor's colour).
core::RichText fromDocument(const QTextDocument& doc);
// Replaces the document's content; a run without font or size takes the
// document's default font.
void toDocument(const core::RichText& text, QTextDocument& doc);

} // namespace zep::ui
