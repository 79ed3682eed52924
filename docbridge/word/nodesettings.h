#pragma once
// Settings of a word-processor document node, read afresh from its attributes.

#include "docbridge/office/office.h"
#include "docbridge/xmlreader/nodes.h"

#include <string>

namespace zep::word {

struct NodeSettings {
    bool visible = true;
    std::string templatePath;
    bool newTemplate = false;
    std::string name;
    bool readOnly = false;
    office::SaveOption saveChanges = office::SaveOption::Save;
};

// Attribute names in any letter case; values as written (windows-1252 bytes).
NodeSettings readNodeSettings(const TCOMXMLNode& node);

} // namespace zep::word
