#include "script.h"

#include "common/text.h"

namespace setup {

Script readScript(std::string_view text)
{
    std::vector<std::string> lines;
    while (!text.empty()) {
        std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.emplace_back(zep::trim(line.substr(0, kMaxScriptLine)));
    }

    Script s;
    std::size_t first = 0;
    if (!lines.empty() && zep::upperCp1252(lines[0]) == "STRSST") {
        s.sst = true;
        ++first;
    }
    if (first < lines.size())
        s.caption = lines[first++];
    if (first < lines.size())
        s.library = lines[first++];
    s.lines.assign(lines.begin() + std::ptrdiff_t(first), lines.end());
    return s;
}

Instruction splitInstruction(std::string_view line)
{
    std::size_t blank = line.find(' ');
    Instruction i;
    i.keyword = zep::upperCp1252(line.substr(0, blank));
    if (blank != std::string_view::npos)
        i.argument = std::string(zep::trim(line.substr(blank + 1)));
    return i;
}

bool isComment(std::string_view line) { return line.starts_with("//") || line.starts_with("--"); }

} // namespace setup
