#pragma once
// Syntax error of a document: where it is and why.

#include <stdexcept>
#include <string>

namespace zep {

// Reasons, as the message shows them.
inline constexpr const char* kReasonAttributeQuote = "Attribute value must start with a \"";
inline constexpr const char* kReasonEntityQuote = "Entity value must start with a \"";
inline constexpr const char* kReasonGreaterThan = "Character \">\" requested.\"";
inline constexpr const char* kReasonClosingTag = "Closing Element tag invalid.";
inline constexpr const char* kReasonInvalidState = "Invalid State";
inline constexpr const char* kReasonRootNotClosed = "Root Element not closed";
inline constexpr const char* kReasonUnexpected = "";

class ECOMXMLParseError : public std::runtime_error {
public:
    ECOMXMLParseError() : std::runtime_error("") {}
    ECOMXMLParseError(std::string token, int line, std::string lineText, int position, std::string reason,
                      std::string documentName);

    std::string token;       // the offending character; empty at the end of the text
    int line = 0;            // 1-based
    std::string lineText;
    int position = 0;        // 1-based, in lineText
    std::string reason;
    std::string documentName;
};

// Invalid token "<token>" in line # <line>, "<lineText>" at position <position>. <reason> in document: <name>
std::string parseErrorMessage(const std::string& token, int line, const std::string& lineText, int position,
                              const std::string& reason, const std::string& documentName);

} // namespace zep
