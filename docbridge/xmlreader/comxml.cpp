#include "docbridge/xmlreader/comxml.h"

#include <algorithm>

namespace zep {

namespace {

constexpr char kLt = '<';
constexpr char kGt = '>';
constexpr char kSlash = '/';
constexpr char kQuestion = '?';
constexpr char kBang = '!';
constexpr char kQuote = '"';
constexpr char kApostrophe = '\'';
constexpr char kEquals = '=';
constexpr char kLineEnd = '\n';
constexpr char kOpenSubset = '[';
constexpr char kCloseSubset = ']';
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isSpace(char c) { return isBlank(c) || c == kLineEnd; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
// Bytes above 0x7F are the accented letters of windows-1252 or UTF-8 sequences.
bool isLetter(char c)
{
    auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u >= 0x80;
}
bool isElementNameStart(char c) { return isLetter(c) || c == '_'; }
bool isElementNameChar(char c) { return isLetter(c) || isDigit(c) || c == '_'; }
bool isAttributeNameChar(char c) { return isLetter(c) || isDigit(c); }

// LF, CRLF and a lone CR all end a line.
std::string normalizeLineEnds(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += kLineEnd;
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Unwinds the parser to Read(); never leaves this file.
struct ParseFailure {
    ECOMXMLParseError error;
};

} // namespace

TCOMXMLDocument::TCOMXMLDocument(std::string name, std::string_view text) : name_(std::move(name))
{
    std::string norm = normalizeLineEnds(text);
    size_t start = 0;
    while (start < norm.size()) {
        size_t end = norm.find(kLineEnd, start);
        if (end == std::string::npos)
            end = norm.size();
        lines_.emplace_back(norm, start, end - start);
        start = end + 1;
    }
}

TCOMXMLNode* TCOMXMLDocument::makeNode(NodeKind kind, std::string name, TCOMXMLNode* parent)
{
    nodes_.push_back(std::make_unique<TCOMXMLNode>(kind, std::move(name), parent));
    return nodes_.back().get();
}

class XmlParser {
public:
    XmlParser(TCOMXML& reader, TCOMXMLDocument& doc, std::string_view text)
        : r_(reader), d_(doc), text_(normalizeLineEnds(text))
    {
        lineStarts_.push_back(0);
        for (size_t i = 0; i < text_.size(); ++i)
            if (text_[i] == kLineEnd)
                lineStarts_.push_back(i + 1);
    }

    void run()
    {
        if (r_.OnDocumentStart)
            r_.OnDocumentStart(d_);
        if (text_.starts_with(kUtf8Bom))
            pos_ = kUtf8Bom.size();
        while (true) {
            if (stack_.empty()) {
                skipSpaces();
                if (eof())
                    break;
                if (cur() != kLt)
                    fail(kReasonUnexpected);
                markup();
            } else {
                if (eof())
                    fail(kReasonRootNotClosed);
                if (cur() == kLineEnd)
                    ++pos_;
                else if (cur() == kLt)
                    markup();
                else
                    text();
            }
        }
        if (!rootClosed_)
            fail(kReasonRootNotClosed);
        if (r_.OnDocumentEnd)
            r_.OnDocumentEnd(d_);
    }

private:
    bool eof() const { return pos_ >= text_.size(); }
    char cur() const { return text_[pos_]; }
    bool at(std::string_view s) const { return std::string_view(text_).substr(pos_).starts_with(s); }

    [[noreturn]] void fail(const char* reason) { failAt(reason, pos_); }
    [[noreturn]] void failAt(const char* reason, size_t where)
    {
        where = std::min(where, text_.size());
        auto it = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), where);
        size_t index = static_cast<size_t>(it - lineStarts_.begin()) - 1;
        const auto& lines = d_.Lines();
        int position = static_cast<int>(where - lineStarts_[index]) + 1;
        if (index >= lines.size() && !lines.empty()) {
            // The end of a text closed by a line end: just after its last line.
            index = lines.size() - 1;
            position = static_cast<int>(lines[index].size()) + 1;
        }
        std::string lineText = index < lines.size() ? lines[index] : std::string();
        std::string token = where < text_.size() ? std::string(1, text_[where]) : std::string();
        throw ParseFailure{ECOMXMLParseError(token, static_cast<int>(index) + 1, lineText, position, reason,
                                             d_.Name())};
    }
    // Past the end inside markup: the root cannot have been closed.
    void needMore()
    {
        if (eof())
            fail(kReasonRootNotClosed);
    }

    void skipSpaces()
    {
        while (!eof() && isSpace(cur()))
            ++pos_;
    }
    void skipBlanks()
    {
        while (!eof() && isBlank(cur()))
            ++pos_;
    }

    std::string readName(bool (*startOk)(char), bool (*charOk)(char))
    {
        needMore();
        if (!startOk(cur()))
            fail(kReasonUnexpected);
        size_t start = pos_;
        while (!eof() && charOk(cur()))
            ++pos_;
        return text_.substr(start, pos_ - start);
    }

    TCOMXMLNode* parent() const { return stack_.empty() ? nullptr : stack_.back(); }
    void attach(TCOMXMLNode* n)
    {
        if (TCOMXMLNode* p = parent())
            p->addChild(n);
        else
            d_.topLevel_.push_back(n);
    }

    // At '<'.
    void markup()
    {
        ++pos_;
        needMore();
        char c = cur();
        if (c == kQuestion) {
            ++pos_;
            processingInstruction();
        } else if (c == kBang) {
            if (at("!--"))
                comment();
            else if (at("!DOCTYPE") && d_.root_ == nullptr && !sawDoctype_)
                doctype();
            else
                fail(kReasonUnexpected);
        } else if (c == kSlash) {
            ++pos_;
            endTag();
        } else if (isElementNameStart(c)) {
            if (rootClosed_)
                fail(kReasonInvalidState);
            startTag();
        } else {
            fail(kReasonUnexpected);
        }
    }

    void startTag()
    {
        std::string name = readName(isElementNameStart, isElementNameChar);
        TCOMXMLNode* p = parent();
        auto* el = d_.make<TCOMXMLElement>(std::move(name), p);
        if (p)
            p->addChild(el);
        else
            d_.root_ = el;
        if (r_.OnElementStart)
            r_.OnElementStart(d_, *el);
        while (true) {
            skipSpaces();
            needMore();
            char c = cur();
            if (c == kGt) {
                ++pos_;
                stack_.push_back(el);
                return;
            }
            if (c == kSlash) {
                ++pos_;
                needMore();
                if (cur() != kGt)
                    fail(kReasonGreaterThan);
                ++pos_;
                closeElement(el);
                return;
            }
            if (!isAttributeNameChar(c))
                fail(kReasonUnexpected);
            attribute(el);
        }
    }

    void endTag()
    {
        size_t namePos = pos_;
        if (stack_.empty())
            failAt(kReasonClosingTag, namePos);
        std::string name = readName(isElementNameStart, isElementNameChar);
        skipSpaces();
        needMore();
        if (cur() != kGt)
            fail(kReasonGreaterThan);
        TCOMXMLElement* el = stack_.back();
        if (name != el->Name())
            failAt(kReasonClosingTag, namePos);
        ++pos_;
        stack_.pop_back();
        closeElement(el);
    }

    void closeElement(TCOMXMLElement* el)
    {
        if (r_.OnElementEnd)
            r_.OnElementEnd(d_, *el);
        if (el->Parent() == nullptr)
            rootClosed_ = true;
    }

    // name = "value"; the value is taken as it stands up to the next '"'.
    void attribute(TCOMXMLNode* owner)
    {
        std::string name = readName(isAttributeNameChar, isAttributeNameChar);
        skipSpaces();
        needMore();
        if (cur() != kEquals)
            fail(kReasonUnexpected);
        ++pos_;
        skipSpaces();
        needMore();
        if (cur() != kQuote)
            fail(kReasonAttributeQuote);
        ++pos_;
        std::string value = quotedRest();
        TCOMXMLNode* a = d_.makeNode(NodeKind::Attribute, std::move(name), owner);
        a->setValue(std::move(value));
        owner->addAttribute(a);
    }

    // After an opening quote: the text up to the closing one, which is consumed.
    std::string quotedRest(char quote = kQuote)
    {
        size_t end = text_.find(quote, pos_);
        if (end == std::string::npos) {
            pos_ = text_.size();
            fail(kReasonRootNotClosed);
        }
        std::string value = text_.substr(pos_, end - pos_);
        pos_ = end + 1;
        return value;
    }

    // After "<?".
    void processingInstruction()
    {
        std::string name = readName(isAttributeNameChar, isAttributeNameChar);
        TCOMXMLNode* p = parent();
        auto* pi = d_.make<TCOMXMLProcessingInstruction>(std::move(name), p);
        attach(pi);
        while (true) {
            skipSpaces();
            needMore();
            char c = cur();
            if (c == kQuestion) {
                ++pos_;
                needMore();
                if (cur() != kGt)
                    fail(kReasonGreaterThan);
                ++pos_;
                if (r_.OnProcessingInstructionEnd)
                    r_.OnProcessingInstructionEnd(d_, *pi);
                return;
            }
            if (!isAttributeNameChar(c))
                fail(kReasonUnexpected);
            attribute(pi);
        }
    }

    // At "!--".
    void comment()
    {
        pos_ += 3;
        size_t end = text_.find("-->", pos_);
        if (end == std::string::npos) {
            pos_ = text_.size();
            fail(kReasonRootNotClosed);
        }
        TCOMXMLNode* n = d_.makeNode(NodeKind::Comment, "", parent());
        n->setValue(text_.substr(pos_, end - pos_));
        attach(n);
        pos_ = end + 3;
    }

    // A quoted literal in '"' or '\''.
    std::string literal()
    {
        needMore();
        char q = cur();
        if (q != kQuote && q != kApostrophe)
            fail(kReasonUnexpected);
        ++pos_;
        return quotedRest(q);
    }

    void externalId(TCOMXMLNode* n)
    {
        if (at("SYSTEM")) {
            pos_ += 6;
            skipSpaces();
            n->setValue(literal());
        } else if (at("PUBLIC")) {
            pos_ += 6;
            skipSpaces();
            literal();
            skipSpaces();
            n->setValue(literal());
        }
    }

    // At "!DOCTYPE".
    void doctype()
    {
        sawDoctype_ = true;
        pos_ += 8;
        skipSpaces();
        std::string name = readName(isElementNameStart, isElementNameChar);
        TCOMXMLNode* dt = d_.makeNode(NodeKind::DocumentType, std::move(name), nullptr);
        d_.topLevel_.push_back(dt);
        skipSpaces();
        externalId(dt);
        skipSpaces();
        needMore();
        if (cur() == kOpenSubset) {
            ++pos_;
            internalSubset(dt);
            skipSpaces();
        }
        needMore();
        if (cur() != kGt)
            fail(kReasonGreaterThan);
        ++pos_;
    }

    void internalSubset(TCOMXMLNode* dt)
    {
        while (true) {
            skipSpaces();
            needMore();
            if (cur() == kCloseSubset) {
                ++pos_;
                return;
            }
            if (at("<!ENTITY")) {
                pos_ += 8;
                entity(dt);
            } else if (at("<!--")) {
                ++pos_;
                size_t end = text_.find("-->", pos_ + 3);
                if (end == std::string::npos) {
                    pos_ = text_.size();
                    fail(kReasonRootNotClosed);
                }
                pos_ = end + 3;
            } else if (at("<!") || at("<?")) {
                // Other declarations are skipped whole.
                size_t end = text_.find(kGt, pos_);
                if (end == std::string::npos) {
                    pos_ = text_.size();
                    fail(kReasonRootNotClosed);
                }
                pos_ = end + 1;
            } else {
                fail(kReasonUnexpected);
            }
        }
    }

    // After "<!ENTITY".
    void entity(TCOMXMLNode* dt)
    {
        skipSpaces();
        needMore();
        if (cur() == '%') {
            ++pos_;
            skipSpaces();
        }
        std::string name = readName(isElementNameStart, isElementNameChar);
        TCOMXMLNode* e = d_.makeNode(NodeKind::Entity, std::move(name), dt);
        dt->addChild(e);
        skipSpaces();
        needMore();
        if (at("SYSTEM") || at("PUBLIC")) {
            externalId(e);
        } else {
            if (cur() != kQuote)
                fail(kReasonEntityQuote);
            ++pos_;
            e->setValue(quotedRest());
        }
        skipSpaces();
        needMore();
        if (cur() != kGt)
            fail(kReasonGreaterThan);
        ++pos_;
    }

    // Text up to the next '<' or line end; leading blanks dropped.
    void text()
    {
        skipBlanks();
        size_t start = pos_;
        while (!eof() && cur() != kLt && cur() != kLineEnd)
            ++pos_;
        if (pos_ == start)
            return;
        TCOMXMLNode* t = d_.makeNode(NodeKind::Text, "", parent());
        t->setValue(text_.substr(start, pos_ - start));
        parent()->addChild(t);
    }

    TCOMXML& r_;
    TCOMXMLDocument& d_;
    std::string text_;
    std::vector<size_t> lineStarts_;
    size_t pos_ = 0;
    std::vector<TCOMXMLElement*> stack_;
    bool rootClosed_ = false;
    bool sawDoctype_ = false;
};

bool TCOMXML::Read(std::string_view name, std::string_view text)
{
    documents_.push_back(std::make_unique<TCOMXMLDocument>(std::string(name), text));
    XmlParser parser(*this, *documents_.back(), text);
    try {
        parser.run();
    } catch (ParseFailure& f) {
        lastError_ = std::move(f.error);
        return false;
    }
    lastError_ = ECOMXMLParseError();
    return true;
}

void TCOMXML::ReadOrThrow(std::string_view name, std::string_view text)
{
    if (!Read(name, text))
        throw lastError_;
}

} // namespace zep
