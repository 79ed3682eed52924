#pragma once
// Nodes of a document read by TCOMXML. Nodes are owned by their document;
// pointers stay valid until the document is discarded.

#include <string>
#include <string_view>
#include <vector>

namespace zep {

enum class NodeKind { Element, ProcessingInstruction, Attribute, Text, Comment, DocumentType, Entity };

class TCOMXMLNode {
public:
    TCOMXMLNode(NodeKind kind, std::string name, TCOMXMLNode* parent)
        : kind_(kind), name_(std::move(name)), parent_(parent) {}
    virtual ~TCOMXMLNode() = default;
    TCOMXMLNode(const TCOMXMLNode&) = delete;
    TCOMXMLNode& operator=(const TCOMXMLNode&) = delete;

    NodeKind Kind() const { return kind_; }
    const std::string& Name() const { return name_; }
    const std::string& Value() const { return value_; }
    TCOMXMLNode* Parent() const { return parent_; }

    // Children other than attributes, in document order.
    const std::vector<TCOMXMLNode*>& Children() const { return children_; }
    // Value of the first text child; empty when there is none.
    std::string Text() const;

    int AttributeCount() const { return static_cast<int>(attributes_.size()); }
    // 0-based; the caller keeps index < AttributeCount().
    const TCOMXMLNode& Attribute(int index) const { return *attributes_.at(static_cast<size_t>(index)); }
    // First attribute of that exact name, or nullptr.
    const TCOMXMLNode* FindAttribute(std::string_view name) const;

    // Building, used by the reader.
    void setValue(std::string v) { value_ = std::move(v); }
    void addChild(TCOMXMLNode* n) { children_.push_back(n); }
    void addAttribute(TCOMXMLNode* n) { attributes_.push_back(n); }

private:
    NodeKind kind_;
    std::string name_;
    std::string value_;
    TCOMXMLNode* parent_;
    std::vector<TCOMXMLNode*> children_;
    std::vector<TCOMXMLNode*> attributes_;
};

class TCOMXMLElement : public TCOMXMLNode {
public:
    TCOMXMLElement(std::string name, TCOMXMLNode* parent)
        : TCOMXMLNode(NodeKind::Element, std::move(name), parent) {}
};

class TCOMXMLProcessingInstruction : public TCOMXMLNode {
public:
    TCOMXMLProcessingInstruction(std::string name, TCOMXMLNode* parent)
        : TCOMXMLNode(NodeKind::ProcessingInstruction, std::move(name), parent) {}
};

} // namespace zep
