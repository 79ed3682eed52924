#include "inifile.h"

#include "safefile.h"
#include "text.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace zep {

namespace {

std::string unquote(std::string v)
{
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

} // namespace

IniDocument::IniDocument(std::string_view text)
{
    bool sawCrlf = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        std::string_view raw = text.substr(pos, (end == std::string_view::npos ? text.size() : end) - pos);
        if (!raw.empty() && raw.back() == '\r') {
            raw.remove_suffix(1);
            sawCrlf = true;
        }
        Line line;
        line.raw = std::string(raw);
        std::string_view t = trim(raw);
        if (!t.empty() && t.front() == '[') {
            std::size_t close = t.find(']');
            line.isSection = true;
            line.section = std::string(trim(t.substr(1, close == std::string_view::npos ? t.size() - 1 : close - 1)));
        } else if (!t.empty() && t.front() != ';') {
            std::size_t eq = t.find('=');
            if (eq != std::string_view::npos) {
                line.isEntry = true;
                line.key = std::string(trim(t.substr(0, eq)));
            }
        }
        lines_.push_back(std::move(line));
        pos = next;
    }
    if (sawCrlf)
        eol_ = "\r\n";
}

long IniDocument::findSection(std::string_view section) const
{
    std::string_view want = trim(section);
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].isSection && equalsNoCase(lines_[i].section, want))
            return static_cast<long>(i);
    return -1;
}

long IniDocument::sectionEnd(long header) const
{
    std::size_t i = static_cast<std::size_t>(header) + 1;
    while (i < lines_.size() && !lines_[i].isSection)
        ++i;
    return static_cast<long>(i);
}

long IniDocument::findKey(long header, std::string_view key) const
{
    std::string_view want = trim(key);
    long end = sectionEnd(header);
    for (long i = header + 1; i < end; ++i)
        if (lines_[i].isEntry && equalsNoCase(lines_[i].key, want))
            return i;
    return -1;
}

std::string IniDocument::entryValue(const Line& line)
{
    std::string_view raw = line.raw;
    std::string result = unquote(std::string(trim(raw.substr(raw.find('=') + 1))));
    if (result.size() > kMaxValue)
        result.resize(kMaxValue);
    return result;
}

std::string IniDocument::value(std::string_view section, std::string_view key,
                               std::string_view fallback) const
{
    long header = findSection(section);
    if (header >= 0) {
        long at = findKey(header, key);
        if (at >= 0)
            return entryValue(lines_[at]);
    }
    std::string result(fallback);
    if (result.size() > kMaxValue)
        result.resize(kMaxValue);
    return result;
}

bool IniDocument::has(std::string_view section, std::string_view key) const
{
    long header = findSection(section);
    return header >= 0 && findKey(header, key) >= 0;
}

std::vector<std::string> IniDocument::sections() const
{
    std::vector<std::string> out;
    for (const Line& l : lines_)
        if (l.isSection)
            out.push_back(l.section);
    return out;
}

std::vector<std::string> IniDocument::keys(std::string_view section) const
{
    std::vector<std::string> out;
    long header = findSection(section);
    if (header < 0)
        return out;
    long end = sectionEnd(header);
    for (long i = header + 1; i < end; ++i)
        if (lines_[i].isEntry)
            out.push_back(lines_[i].key);
    return out;
}

std::vector<IniLine> IniDocument::sectionLines(std::string_view section) const
{
    std::vector<IniLine> out;
    long header = findSection(section);
    if (header < 0)
        return out;
    long end = sectionEnd(header);
    for (long i = header + 1; i < end; ++i) {
        const Line& l = lines_[i];
        std::string_view t = trim(l.raw);
        if (t.empty() || t.front() == ';')
            continue;
        IniLine line;
        line.number = int(i + 1);
        line.isEntry = l.isEntry;
        line.text = std::string(t);
        if (l.isEntry) {
            line.key = l.key;
            line.value = entryValue(l);
        }
        out.push_back(std::move(line));
    }
    return out;
}

void IniDocument::set(std::string_view section, std::string_view key, std::string_view value)
{
    Line entry;
    entry.key = std::string(trim(key));
    entry.raw = entry.key + "=" + std::string(value);
    entry.isEntry = true;

    long header = findSection(section);
    if (header < 0) {
        Line head;
        head.isSection = true;
        head.section = std::string(trim(section));
        head.raw = "[" + head.section + "]";
        lines_.push_back(std::move(head));
        lines_.push_back(std::move(entry));
        return;
    }
    long at = findKey(header, key);
    if (at >= 0) {
        lines_[at] = std::move(entry);
        return;
    }
    // After the section's last non-blank line, so a blank separator stays last.
    long end = sectionEnd(header);
    long insert = end;
    while (insert - 1 > header && trim(lines_[insert - 1].raw).empty())
        --insert;
    lines_.insert(lines_.begin() + insert, std::move(entry));
}

void IniDocument::removeKey(std::string_view section, std::string_view key)
{
    long header = findSection(section);
    if (header < 0)
        return;
    long at = findKey(header, key);
    if (at >= 0)
        lines_.erase(lines_.begin() + at);
}

void IniDocument::removeSection(std::string_view section)
{
    long header = findSection(section);
    if (header < 0)
        return;
    lines_.erase(lines_.begin() + header, lines_.begin() + sectionEnd(header));
}

std::string IniDocument::text() const
{
    std::string out;
    for (const Line& l : lines_) {
        out += l.raw;
        out += eol_;
    }
    return out;
}

IniDocument IniFile::load() const
{
    std::ifstream in(path_, std::ios::binary);
    if (!in)
        return IniDocument();
    std::ostringstream ss;
    ss << in.rdbuf();
    return IniDocument(ss.str());
}

bool IniFile::save(const IniDocument& doc) const
{
    // A new private file beside the target, renamed over it once written: a
    // link planted at a guessable temporary name is never written through.
    struct stat target;
    const bool exists = ::stat(path_.c_str(), &target) == 0;
    std::string tmp;
    Fd fd = createBeside(path_, exists ? (target.st_mode & 07777) : 0600, tmp);
    if (!fd)
        return false;
    const std::string text = doc.text();
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t w = ::write(fd.get(), text.data() + done, text.size() - done);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            break;
        done += std::size_t(w);
    }
    bool ok = done == text.size() && ::fsync(fd.get()) == 0;
    fd.reset();
    if (ok)
        ok = std::rename(tmp.c_str(), path_.c_str()) == 0;
    if (!ok)
        ::unlink(tmp.c_str());
    return ok;
}

std::string IniFile::read(std::string_view section, std::string_view key, std::string_view fallback) const
{
    return load().value(section, key, fallback);
}

bool IniFile::has(std::string_view section, std::string_view key) const { return load().has(section, key); }
std::vector<std::string> IniFile::sections() const { return load().sections(); }
std::vector<std::string> IniFile::keys(std::string_view section) const { return load().keys(section); }

bool IniFile::write(std::string_view section, std::string_view key, std::string_view value)
{
    IniDocument doc = load();
    doc.set(section, key, value);
    return save(doc);
}

bool IniFile::removeKey(std::string_view section, std::string_view key)
{
    IniDocument doc = load();
    doc.removeKey(section, key);
    return save(doc);
}

bool IniFile::removeSection(std::string_view section)
{
    IniDocument doc = load();
    doc.removeSection(section);
    return save(doc);
}

} // namespace zep
