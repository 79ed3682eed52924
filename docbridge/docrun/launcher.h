#pragma once
// What docrun makes of its command line: the letter and the XML.

#include <optional>
#include <string>
#include <string_view>

namespace zep {

struct DocRequest {
    std::string letter;  // as given
    std::string xml;     // windows-1252, blanks at both ends trimmed
};

// argv[1] is the letter, argv[2] and later are the XML (joined with a blank),
// in the locale's encoding (UTF-8). Nothing when the letter or the XML is missing.
std::optional<DocRequest> readDocRequest(int argc, const char* const* argv);

// File name of the document library for a letter (any case), empty for an unknown letter.
std::string libraryFileFor(std::string_view letter);

} // namespace zep
