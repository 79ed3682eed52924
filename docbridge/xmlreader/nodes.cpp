#include "docbridge/xmlreader/nodes.h"

namespace zep {

std::string TCOMXMLNode::Text() const
{
    for (const TCOMXMLNode* c : children_)
        if (c->Kind() == NodeKind::Text)
            return c->Value();
    return {};
}

const TCOMXMLNode* TCOMXMLNode::FindAttribute(std::string_view name) const
{
    for (const TCOMXMLNode* a : attributes_)
        if (a->Name() == name)
            return a;
    return nullptr;
}

} // namespace zep
