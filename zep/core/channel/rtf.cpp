#include "zep/core/channel/rtf.h"

#include "common/text.h"

#include <algorithm>
#include <array>
#include <map>

namespace zep::core {

namespace {

constexpr int kMaxDepth = 200;        // deeper groups are skipped whole
constexpr int kMaxWordLength = 32;    // longer control words are cut
constexpr int kMaxParameterDigits = 10;
constexpr int kMaxUnicodeSkip = 16;
constexpr std::size_t kMaxFonts = 1024;
constexpr std::size_t kMaxColours = 1024;
constexpr std::size_t kMaxFontName = 128;
constexpr int kMinHalfPoints = 2;
constexpr int kMaxHalfPoints = 3276;
constexpr char32_t kLineSeparator = 0x2028;

// windows-1252 byte of a code point, or 0 when it has none.
uint8_t cp1252Byte(char32_t c)
{
    if (c >= 0xA0 && c <= 0xFF)
        return uint8_t(c);
    static const std::map<char32_t, uint8_t> kHigh = [] {
        std::map<char32_t, uint8_t> m;
        for (int b = 0x80; b < 0xA0; ++b)
            if (char32_t u = cp1252ToUnicode(uint8_t(b)); u >= 0x100)
                m[u] = uint8_t(b);
        return m;
    }();
    auto it = kHigh.find(c);
    return it == kHigh.end() ? 0 : it->second;
}

// Control characters have no place in a note (tabs and line breaks have their own words).
bool controlChar(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// ---- Reader ----

enum class Destination { Text, FontTable, ColourTable, Skip };

struct GroupState {
    Destination dest = Destination::Text;
    int font = -1; // -1: the document's default font
    int halfPoints = 0;
    bool bold = false, italic = false, underline = false, strike = false;
    int colour = 0; // 0: automatic
    Alignment alignment = Alignment::Left;
    int ucSkip = 1;

    void plain()
    {
        font = -1;
        halfPoints = 0;
        bold = italic = underline = strike = false;
        colour = 0;
    }
};

// Destinations a note has no use for: their groups are skipped whole.
bool skippedDestination(std::string_view w)
{
    static constexpr std::string_view kSkipped[] = {
        "info", "stylesheet", "pict", "object", "header", "headerl", "headerr", "headerf", "footer", "footerl",
        "footerr", "footerf", "footnote", "annotation", "listtable", "listoverridetable", "revtbl", "rsidtbl",
        "themedata", "colorschememapping", "latentstyles", "datastore", "xmlnstbl", "fldinst", "filetbl",
        "private", "nonshppict", "txe", "xe", "tc", "comment", "author", "operator", "title", "subject",
        "keywords", "doccomm", "generator", "mmathPr", "pgdsctbl"};
    return std::find(std::begin(kSkipped), std::end(kSkipped), w) != std::end(kSkipped);
}

// Control words that stand for one character.
char32_t characterWord(std::string_view w)
{
    static const std::map<std::string_view, char32_t> kChars = {
        {"emdash", 0x2014}, {"endash", 0x2013}, {"bullet", 0x2022}, {"lquote", 0x2018}, {"rquote", 0x2019},
        {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"emspace", 0x2003}, {"enspace", 0x2002},
        {"qmspace", 0x2005}, {"tab", '\t'}, {"cell", '\t'}, {"line", kLineSeparator}};
    auto it = kChars.find(w);
    return it == kChars.end() ? 0 : it->second;
}

class Reader {
public:
    explicit Reader(std::string_view in) : in_(in) {}

    RichText read()
    {
        while (pos_ < in_.size()) {
            char c = in_[pos_++];
            switch (c) {
            case '{': openGroup(); break;
            case '}': closeGroup(); break;
            case '\\': control(); break;
            case '\r':
            case '\n': break;
            case '\t': controlWord("tab", false, 0); break;
            default: character(uint8_t(c)); break;
            }
        }
        endRun();
        if (!para_.runs.empty())
            out_.paragraphs.push_back(std::move(para_));
        return std::move(out_);
    }

private:
    bool skipping() const { return overflow_ > 0 || st_.dest == Destination::Skip; }

    void openGroup()
    {
        skipChars_ = 0;
        if (overflow_ > 0 || stack_.size() >= std::size_t(kMaxDepth)) {
            ++overflow_;
            return;
        }
        stack_.push_back(st_);
    }

    void closeGroup()
    {
        skipChars_ = 0;
        if (overflow_ > 0) {
            --overflow_;
            return;
        }
        if (st_.dest == Destination::FontTable)
            commitFont();
        if (stack_.empty())
            return; // an unmatched close: ignored
        st_ = stack_.back();
        stack_.pop_back();
    }

    void control()
    {
        if (pos_ >= in_.size())
            return;
        char c = in_[pos_];
        if (isLetter(c)) {
            std::string word;
            while (pos_ < in_.size() && isLetter(in_[pos_])) {
                if (word.size() < std::size_t(kMaxWordLength))
                    word += in_[pos_];
                ++pos_;
            }
            bool hasParam = false, negative = false;
            long long value = 0;
            if (pos_ < in_.size() && in_[pos_] == '-' && pos_ + 1 < in_.size() && isDigit(in_[pos_ + 1])) {
                negative = true;
                ++pos_;
            }
            int digits = 0;
            while (pos_ < in_.size() && isDigit(in_[pos_])) {
                if (digits++ < kMaxParameterDigits)
                    value = value * 10 + (in_[pos_] - '0');
                hasParam = true;
                ++pos_;
            }
            if (pos_ < in_.size() && in_[pos_] == ' ')
                ++pos_;
            value = std::clamp(negative ? -value : value, -2147483647LL, 2147483647LL);
            if (skipChars_ > 0) {
                --skipChars_;
                return;
            }
            controlWord(word, hasParam, int(value));
            return;
        }
        ++pos_;
        if (c == '\'') {
            int hi = pos_ < in_.size() ? hexValue(in_[pos_]) : -1;
            int lo = pos_ + 1 < in_.size() ? hexValue(in_[pos_ + 1]) : -1;
            if (hi < 0 || lo < 0)
                return;
            pos_ += 2;
            character(uint8_t(hi * 16 + lo));
            return;
        }
        if (skipChars_ > 0 && c != '\\' && c != '{' && c != '}') {
            --skipChars_;
            return;
        }
        switch (c) {
        case '\\':
        case '{':
        case '}': character(uint8_t(c)); break;
        case '*': st_.dest = Destination::Skip; break;
        case '~': emit(0x00A0); break;
        case '_': emit('-'); break;
        case '\r':
        case '\n': controlWord("par", false, 0); break;
        default: break; // \- optional hyphen, \| \: index entries, unknown symbols
        }
    }

    void controlWord(std::string_view w, bool hasParam, int value)
    {
        if (w == "bin") {
            // Binary data: skipped in any destination.
            std::size_t n = hasParam && value > 0 ? std::size_t(value) : 0;
            pos_ += std::min(n, in_.size() - pos_);
            return;
        }
        if (skipping())
            return;
        const bool on = !hasParam || value != 0;
        if (st_.dest == Destination::FontTable) {
            if (w == "f") {
                commitFont();
                fontNumber_ = value;
            } else if (skippedDestination(w)) {
                st_.dest = Destination::Skip;
            }
            return;
        }
        if (st_.dest == Destination::ColourTable) {
            uint8_t v = uint8_t(std::clamp(value, 0, 255));
            if (w == "red")
                pending_.r = v, pendingSet_ = true;
            else if (w == "green")
                pending_.g = v, pendingSet_ = true;
            else if (w == "blue")
                pending_.b = v, pendingSet_ = true;
            return;
        }
        if (char32_t ch = characterWord(w)) {
            emit(ch);
        } else if (w == "par" || w == "row" || w == "sect" || w == "page") {
            endParagraph();
        } else if (w == "pard") {
            st_.alignment = Alignment::Left;
        } else if (w == "ql") {
            st_.alignment = Alignment::Left;
        } else if (w == "qr") {
            st_.alignment = Alignment::Right;
        } else if (w == "qc") {
            st_.alignment = Alignment::Center;
        } else if (w == "qj") {
            st_.alignment = Alignment::Justify;
        } else if (w == "plain") {
            st_.plain();
        } else if (w == "b") {
            st_.bold = on;
        } else if (w == "i") {
            st_.italic = on;
        } else if (w == "ulnone") {
            st_.underline = false;
        } else if (w.starts_with("ul") && w != "ulc") {
            st_.underline = on;
        } else if (w == "strike" || w == "striked") {
            st_.strike = on;
        } else if (w == "f") {
            st_.font = value;
        } else if (w == "fs") {
            st_.halfPoints = hasParam && value > 0 ? std::clamp(value, kMinHalfPoints, kMaxHalfPoints) : 0;
        } else if (w == "cf") {
            st_.colour = std::max(value, 0);
        } else if (w == "uc") {
            st_.ucSkip = std::clamp(value, 0, kMaxUnicodeSkip);
        } else if (w == "u") {
            unicode(value < 0 ? value + 0x10000 : value);
        } else if (w == "deff") {
            defaultFont_ = value;
        } else if (w == "fonttbl") {
            st_.dest = Destination::FontTable;
            fontNumber_ = -1;
            fontName_.clear();
        } else if (w == "colortbl") {
            st_.dest = Destination::ColourTable;
            colours_.clear();
            pending_ = {};
            pendingSet_ = false;
        } else if (skippedDestination(w)) {
            st_.dest = Destination::Skip;
        }
    }

    void unicode(int code)
    {
        char32_t c = char32_t(std::clamp(code, 0, 0xFFFF));
        if (c >= 0xD800 && c <= 0xDBFF) {
            high_ = c;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            if (high_)
                emit(0x10000 + ((high_ - 0xD800) << 10) + (c - 0xDC00));
            high_ = 0;
        } else {
            emit(c);
        }
        skipChars_ = st_.ucSkip;
    }

    // A text byte (windows-1252), in whatever destination is current.
    void character(uint8_t b)
    {
        if (skipChars_ > 0) {
            --skipChars_;
            return;
        }
        if (skipping())
            return;
        if (st_.dest == Destination::FontTable) {
            if (b == ';')
                commitFont();
            else if (fontName_.size() < kMaxFontName && !controlChar(cp1252ToUnicode(b)))
                appendUtf8(fontName_, cp1252ToUnicode(b));
            return;
        }
        if (st_.dest == Destination::ColourTable) {
            if (b == ';' && colours_.size() < kMaxColours) {
                colours_.push_back(pendingSet_ ? std::optional<Rgb>(pending_) : std::nullopt);
                pending_ = {};
                pendingSet_ = false;
            }
            return;
        }
        if (b < 0x20 || b == 0x7F)
            return;
        emit(cp1252ToUnicode(b));
    }

    void commitFont()
    {
        if (fontNumber_ >= 0 && fonts_.size() < kMaxFonts) {
            std::string name = std::string(trim(fontName_));
            if (!name.empty())
                fonts_[fontNumber_] = name;
        }
        fontNumber_ = -1;
        fontName_.clear();
    }

    CharFormat currentFormat() const
    {
        CharFormat f;
        auto font = fonts_.find(st_.font >= 0 ? st_.font : defaultFont_);
        if (font != fonts_.end())
            f.font = font->second;
        f.halfPoints = st_.halfPoints;
        f.bold = st_.bold;
        f.italic = st_.italic;
        f.underline = st_.underline;
        f.strike = st_.strike;
        if (st_.colour > 0 && std::size_t(st_.colour) < colours_.size())
            f.colour = colours_[std::size_t(st_.colour)];
        return f;
    }

    void emit(char32_t c)
    {
        if (skipping() || st_.dest != Destination::Text || (controlChar(c) && c != '\t'))
            return;
        CharFormat f = currentFormat();
        if (!runText_.empty() && !(f == runFormat_))
            endRun();
        runFormat_ = f;
        appendUtf8(runText_, c);
    }

    void endRun()
    {
        if (runText_.empty())
            return;
        if (!para_.runs.empty() && para_.runs.back().format == runFormat_)
            para_.runs.back().text += runText_;
        else
            para_.runs.push_back({runFormat_, runText_});
        runText_.clear();
    }

    void endParagraph()
    {
        endRun();
        para_.alignment = st_.alignment;
        out_.paragraphs.push_back(std::move(para_));
        para_ = {};
    }

    std::string_view in_;
    std::size_t pos_ = 0;
    std::vector<GroupState> stack_;
    GroupState st_;
    int overflow_ = 0;
    int skipChars_ = 0;
    char32_t high_ = 0;
    std::map<int, std::string> fonts_;
    int defaultFont_ = 0;
    int fontNumber_ = -1;
    std::string fontName_;
    std::vector<std::optional<Rgb>> colours_;
    Rgb pending_;
    bool pendingSet_ = false;
    RichText out_;
    Paragraph para_;
    CharFormat runFormat_;
    std::string runText_;
};

RichText readPlain(std::string_view text)
{
    RichText out;
    Paragraph para;
    std::string line;
    auto endLine = [&] {
        if (!line.empty()) {
            TextRun run;
            run.text = line;
            para.runs.push_back(std::move(run));
        }
        out.paragraphs.push_back(std::move(para));
        para = {};
        line.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto b = uint8_t(text[i]);
        if (b == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            endLine();
        } else if (b == '\n') {
            endLine();
        } else if (b == '\t' || !controlChar(cp1252ToUnicode(b))) {
            appendUtf8(line, cp1252ToUnicode(b));
        }
    }
    if (!line.empty())
        endLine();
    return out;
}

// ---- Writer ----

class Writer {
public:
    std::string write(const RichText& text)
    {
        for (const Paragraph& p : text.paragraphs)
            for (const TextRun& r : p.runs) {
                if (!r.format.font.empty() && fontIndex(r.format.font) < 0)
                    fonts_.push_back(r.format.font);
                if (r.format.colour && colourIndex(*r.format.colour) < 0)
                    colours_.push_back(*r.format.colour);
            }
        std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1036{\\fonttbl";
        if (fonts_.empty())
            fonts_.push_back("Arial");
        for (std::size_t i = 0; i < fonts_.size(); ++i) {
            out += "{\\f" + std::to_string(i) + "\\fnil\\fcharset0 ";
            appendText(out, fonts_[i], true);
            out += ";}";
        }
        out += "}\r\n";
        if (!colours_.empty()) {
            out += "{\\colortbl ;";
            for (const Rgb& c : colours_)
                out += "\\red" + std::to_string(c.r) + "\\green" + std::to_string(c.g) + "\\blue" + std::to_string(c.b)
                       + ";";
            out += "}\r\n";
        }
        out += "\\viewkind4\\uc1";
        for (const Paragraph& p : text.paragraphs) {
            out += "\\pard";
            switch (p.alignment) {
            case Alignment::Left: break;
            case Alignment::Right: out += "\\qr"; break;
            case Alignment::Center: out += "\\qc"; break;
            case Alignment::Justify: out += "\\qj"; break;
            }
            pendingSpace_ = true;
            for (const TextRun& r : p.runs) {
                formatChanges(out, r.format);
                appendText(out, r.text, false);
            }
            out += "\\par\r\n";
        }
        out += "}";
        return out;
    }

private:
    int fontIndex(const std::string& name) const
    {
        auto it = std::find(fonts_.begin(), fonts_.end(), name);
        return it == fonts_.end() ? -1 : int(it - fonts_.begin());
    }
    int colourIndex(const Rgb& c) const
    {
        auto it = std::find(colours_.begin(), colours_.end(), c);
        return it == colours_.end() ? -1 : int(it - colours_.begin());
    }

    void word(std::string& out, std::string_view w, std::optional<int> value = std::nullopt)
    {
        out += '\\';
        out += w;
        if (value)
            out += std::to_string(*value);
        pendingSpace_ = true;
    }

    // The control words that take the state from current_ to f.
    void formatChanges(std::string& out, const CharFormat& f)
    {
        // A property back to "unset" has no control word of its own: start from \plain.
        if ((f.halfPoints == 0 && current_.halfPoints != 0) || (f.font.empty() && !current_.font.empty())) {
            word(out, "plain");
            current_ = {};
        }
        if (f.font != current_.font && !f.font.empty())
            word(out, "f", fontIndex(f.font));
        if (f.halfPoints != current_.halfPoints)
            word(out, "fs", f.halfPoints);
        if (f.bold != current_.bold)
            word(out, f.bold ? "b" : "b0");
        if (f.italic != current_.italic)
            word(out, f.italic ? "i" : "i0");
        if (f.underline != current_.underline)
            word(out, f.underline ? "ul" : "ulnone");
        if (f.strike != current_.strike)
            word(out, f.strike ? "strike" : "strike0");
        if (f.colour != current_.colour)
            word(out, "cf", f.colour ? colourIndex(*f.colour) + 1 : 0);
        current_ = f;
    }

    void appendText(std::string& out, std::string_view utf8, bool fontName)
    {
        std::size_t i = 0;
        while (i < utf8.size()) {
            char32_t c = nextUtf8(utf8, i);
            if (!fontName && c == '\t') {
                word(out, "tab");
                continue;
            }
            if (!fontName && c == kLineSeparator) {
                word(out, "line");
                continue;
            }
            if (controlChar(c) || (fontName && c == ';'))
                continue;
            if (pendingSpace_) {
                out += ' ';
                pendingSpace_ = false;
            }
            if (c == '\\' || c == '{' || c == '}') {
                out += '\\';
                out += char(c);
            } else if (c < 0x80) {
                out += char(c);
            } else if (uint8_t b = cp1252Byte(c)) {
                static constexpr char kHex[] = "0123456789abcdef";
                out += "\\'";
                out += kHex[b >> 4];
                out += kHex[b & 0xF];
            } else {
                auto unit = [&](char32_t u) { out += "\\u" + std::to_string(int16_t(uint16_t(u))) + "?"; };
                if (c >= 0x10000) {
                    unit(0xD800 + ((c - 0x10000) >> 10));
                    unit(0xDC00 + ((c - 0x10000) & 0x3FF));
                } else {
                    unit(c);
                }
            }
        }
    }

    std::vector<std::string> fonts_;
    std::vector<Rgb> colours_;
    CharFormat current_;
    bool pendingSpace_ = false;
};

} // namespace

std::string RichText::plainText() const
{
    std::string out;
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        if (i)
            out += '\n';
        for (const TextRun& r : paragraphs[i].runs)
            for (std::size_t p = 0; p < r.text.size();) {
                if (std::string_view(r.text).substr(p).starts_with(kLineBreak)) {
                    out += '\n';
                    p += kLineBreak.size();
                } else {
                    out += r.text[p++];
                }
            }
    }
    return out;
}

RichText readRtf(std::string_view rtf)
{
    std::string_view body = rtf;
    std::size_t start = body.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos || !body.substr(start).starts_with("{\\rtf"))
        return readPlain(rtf);
    return Reader(body.substr(start)).read();
}

std::string writeRtf(const RichText& text) { return Writer().write(text); }

} // namespace zep::core
