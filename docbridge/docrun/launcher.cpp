#include "docbridge/docrun/launcher.h"

#include "common/text.h"

namespace zep {

namespace {

struct LetterLibrary {
    const char* letter;
    const char* file;
};

constexpr LetterLibrary kLibraries[] = {
    {"W", "lib_VantaWord.so"},
    {"E", "lib_VantaExcel.so"},
    {"C", "lib_VantaChart.so"},
};

} // namespace

std::optional<DocRequest> readDocRequest(int argc, const char* const* argv)
{
    if (argc < 3)
        return std::nullopt;
    std::string joined = argv[2];
    for (int i = 3; i < argc; ++i)
        joined += std::string(" ") + argv[i];
    std::string xml(trim(utf8ToCp1252(joined)));
    if (xml.empty())
        return std::nullopt;
    return DocRequest{argv[1], std::move(xml)};
}

std::string libraryFileFor(std::string_view letter)
{
    std::string up = upperCp1252(letter);
    for (const auto& l : kLibraries)
        if (up == l.letter)
            return l.file;
    return {};
}

} // namespace zep
