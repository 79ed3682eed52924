#pragma once
// The small event-driven XML reader of the document libraries. It accepts what
// the terminal writes (unescaped "&" in text, blanks around "="), which a
// conforming parser would refuse. No character or entity reference is replaced.

#include "docbridge/xmlreader/nodes.h"
#include "docbridge/xmlreader/parseerror.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zep {

// A document: its name, its source lines and the nodes read so far.
class TCOMXMLDocument {
public:
    TCOMXMLDocument(std::string name, std::string_view text);
    TCOMXMLDocument(const TCOMXMLDocument&) = delete;
    TCOMXMLDocument& operator=(const TCOMXMLDocument&) = delete;

    const std::string& Name() const { return name_; }
    // Source text split at line ends (LF, CRLF or CR), line ends removed.
    const std::vector<std::string>& Lines() const { return lines_; }
    // Root element, once its start tag was read; nullptr before.
    TCOMXMLElement* Root() const { return root_; }
    // Processing instructions, comments and the document type outside the root.
    const std::vector<TCOMXMLNode*>& TopLevel() const { return topLevel_; }

private:
    friend class XmlParser;
    template <class T> T* make(std::string name, TCOMXMLNode* parent)
    {
        auto n = std::make_unique<T>(std::move(name), parent);
        T* p = n.get();
        nodes_.push_back(std::move(n));
        return p;
    }
    TCOMXMLNode* makeNode(NodeKind kind, std::string name, TCOMXMLNode* parent);

    std::string name_;
    std::vector<std::string> lines_;
    std::vector<std::unique_ptr<TCOMXMLNode>> nodes_; // flat: no deep recursion when freed
    TCOMXMLElement* root_ = nullptr;
    std::vector<TCOMXMLNode*> topLevel_;
};

class TCOMXML {
public:
    // Events of the document being read. Any may be empty.
    std::function<void(TCOMXMLDocument&)> OnDocumentStart;
    // Right after the element's name: it has no attribute yet.
    std::function<void(TCOMXMLDocument&, TCOMXMLElement&)> OnElementStart;
    // At the end tag or "/>": attributes and children are present.
    std::function<void(TCOMXMLDocument&, TCOMXMLElement&)> OnElementEnd;
    // At "?>", with its pseudo-attributes.
    std::function<void(TCOMXMLDocument&, TCOMXMLProcessingInstruction&)> OnProcessingInstructionEnd;
    // After the whole text, once the root element was closed.
    std::function<void(TCOMXMLDocument&)> OnDocumentEnd;

    // Discards every document held.
    void Clear() { documents_.clear(); }

    // Reads text as a new document named name, raising the events. Returns false
    // at the first syntax error (LastError() says which); events already raised
    // stay in effect. An exception thrown by a handler stops the reading and
    // passes through unchanged.
    bool Read(std::string_view name, std::string_view text);
    // As Read, but a syntax error is thrown as ECOMXMLParseError.
    void ReadOrThrow(std::string_view name, std::string_view text);

    const ECOMXMLParseError& LastError() const { return lastError_; }
    size_t DocumentCount() const { return documents_.size(); }
    const TCOMXMLDocument& Document(size_t index) const { return *documents_.at(index); }

private:
    std::vector<std::unique_ptr<TCOMXMLDocument>> documents_;
    ECOMXMLParseError lastError_;
};

} // namespace zep
