#include "docbridge/xmlreader/parseerror.h"

namespace zep {

std::string parseErrorMessage(const std::string& token, int line, const std::string& lineText, int position,
                              const std::string& reason, const std::string& documentName)
{
    return "Invalid token \"" + token + "\" in line # " + std::to_string(line) + ", \"" + lineText +
           "\" at position " + std::to_string(position) + ". " + reason + " in document: " + documentName;
}

ECOMXMLParseError::ECOMXMLParseError(std::string token_, int line_, std::string lineText_, int position_,
                                     std::string reason_, std::string documentName_)
    : std::runtime_error(parseErrorMessage(token_, line_, lineText_, position_, reason_, documentName_)),
      token(std::move(token_)), line(line_), lineText(std::move(lineText_)), position(position_),
      reason(std::move(reason_)), documentName(std::move(documentName_))
{
}

} // namespace zep
