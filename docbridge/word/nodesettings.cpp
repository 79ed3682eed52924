#include "docbridge/word/nodesettings.h"

#include "common/text.h"

namespace zep::word {

NodeSettings readNodeSettings(const TCOMXMLNode& node)
{
    NodeSettings s;
    for (int i = 0; i < node.AttributeCount(); ++i) {
        const TCOMXMLNode& a = node.Attribute(i);
        std::string name = lowerAscii(a.Name());
        const std::string& value = a.Value();
        if (name == "visible")
            s.visible = lowerAscii(value) != "false";
        else if (name == "template")
            s.templatePath = value;
        else if (name == "newtemplate")
            s.newTemplate = lowerAscii(value) == "true";
        else if (name == "name")
            s.name = value;
        else if (name == "readonly")
            s.readOnly = lowerAscii(value) == "true";
        else if (name == "savechanges") {
            std::string v = lowerAscii(value);
            if (v == "no")
                s.saveChanges = office::SaveOption::DoNotSave;
            else if (v == "prompt")
                s.saveChanges = office::SaveOption::Prompt;
            else
                s.saveChanges = office::SaveOption::Save;
        }
    }
    return s;
}

} // namespace zep::word
