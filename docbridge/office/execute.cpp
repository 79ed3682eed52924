#include "docbridge/office/office.h"

#include <cstdio>
#include <cstring>
#include <exception>

namespace zep::office {

namespace {

int run(const char* library, const char* xml, const std::function<void(std::string_view)>& fill)
{
    try {
        if (!xml)
            return -1;
        fill(std::string_view(xml, std::strlen(xml)));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s : %s\n", library, e.what());
        return -1;
    } catch (...) {
        return -1;
    }
}

} // namespace

int executeDocument(const char* library, const char* xml, const std::function<void(std::string_view)>& fill) noexcept
{
    int result = run(library, xml, fill);
    disconnectAll();
    return result;
}

} // namespace zep::office
