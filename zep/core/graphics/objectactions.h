#pragma once
// What a double-click on a graphical object does: the documents handed to docrun,
// the link opened, or the program started.

#include "zep/core/graphics/objects.h"

#include <string>
#include <vector>

namespace zep::core {

// The documents of WOR, CHA and EXC objects from their data lines (windows-1252,
// nothing escaped); empty when the object has no data line.
std::string wordDocument(const GraphicObject& o);
std::string chartDocument(const GraphicObject& o);
std::string excelDocument(const GraphicObject& o);

// A WEB target with "http://" in front unless it starts with http:// or https:// (any case).
std::string webUrl(const std::string& target);

// Program and arguments of a SHE object with a program: the parameters split as a
// shell splits words, then the target as one argument. Without a target the
// program gets no argument at all.
std::vector<std::string> shellCommand(const GraphicObject& o);

struct ObjectAction {
    enum class Kind {
        None,
        Open,     // target: a URL, mailto: text or file for the desktop (xdg-open)
        Run,      // argv: a program and its arguments
        Document, // argv: docrun, the letter and the document (UTF-8); commandText kept by the object
    };
    Kind kind = Kind::None;
    std::string target;
    std::vector<std::string> argv;
    std::string commandText; // letter, blank, document (windows-1252)
};

// programFolder: where interne/docrun is.
ObjectAction actionFor(const GraphicObject& o, const std::string& programFolder);

} // namespace zep::core
