#pragma once
// Private-profile INI files: sections and keys matched without case or surrounding
// blanks, a quote pair around a value removed on read, values cut at 1,023
// characters, writes that update the file in place and keep everything else.

#include <string>
#include <string_view>
#include <vector>

namespace zep {

// One line of a section, as sectionLines gives it.
struct IniLine {
    int number = 0;       // 1-based line in the document's text
    bool isEntry = false; // a key=value line
    std::string key;      // trimmed, when isEntry
    std::string value;    // as value() reads it, when isEntry
    std::string text;     // the whole line, trimmed
};

// The parsed text of an INI file. Pure: no file access.
class IniDocument {
public:
    static constexpr std::size_t kMaxValue = 1023;

    IniDocument() = default;
    explicit IniDocument(std::string_view text);

    // Value of key in section, or fallback when either is missing.
    std::string value(std::string_view section, std::string_view key,
                      std::string_view fallback = {}) const;
    bool has(std::string_view section, std::string_view key) const;
    std::vector<std::string> sections() const;
    std::vector<std::string> keys(std::string_view section) const;
    // The lines of the section's first header, in order, without blank lines and
    // comments: for files whose errors are reported by line.
    std::vector<IniLine> sectionLines(std::string_view section) const;

    // Replaces the key's value where it stands, or adds it at the end of its section
    // (the section is added at the end of the document when missing).
    void set(std::string_view section, std::string_view key, std::string_view value);
    void removeKey(std::string_view section, std::string_view key);
    void removeSection(std::string_view section);

    std::string text() const;

private:
    struct Line {
        std::string raw;      // the line as read, without its end of line
        std::string section;  // section header name (trimmed) when isSection
        std::string key;      // key (trimmed) when isEntry
        bool isSection = false;
        bool isEntry = false;
    };
    // Index of the section header line, or -1.
    long findSection(std::string_view section) const;
    // Index of the key line inside the section starting at header, or -1.
    long findKey(long header, std::string_view key) const;
    long sectionEnd(long header) const;
    static std::string entryValue(const Line& line);

    std::vector<Line> lines_;
    std::string eol_ = "\n";
};

// An INI file on disk. Every call reads the file again, as the private-profile
// calls do; writes rewrite it through a temporary file beside it.
class IniFile {
public:
    explicit IniFile(std::string path) : path_(std::move(path)) {}

    const std::string& path() const { return path_; }
    std::string read(std::string_view section, std::string_view key,
                     std::string_view fallback = {}) const;
    bool has(std::string_view section, std::string_view key) const;
    std::vector<std::string> sections() const;
    std::vector<std::string> keys(std::string_view section) const;

    bool write(std::string_view section, std::string_view key, std::string_view value);
    bool removeKey(std::string_view section, std::string_view key);
    bool removeSection(std::string_view section);

    IniDocument load() const;
    bool save(const IniDocument& doc) const;

private:
    std::string path_;
};

} // namespace zep
