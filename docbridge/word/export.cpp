// lib_VantaWord.so: the word-processor document library.

#include "docbridge/docrun/export.h"
#include "docbridge/office/office.h"
#include "docbridge/word/wordform.h"

#include <cstdio>
#include <cstring>
#include <exception>

namespace {

int execute(const char* xml)
{
    try {
        if (!xml)
            return -1;
        zep::word::TForm1 form([] { return zep::office::connectWordProcessor(zep::office::settingsFromEnvironment()); });
        form.execute(std::string_view(xml, std::strlen(xml)));
        return 0;
    } catch (const std::exception& e) {
        // The caller only sees -1; say why for whoever reads the program's errors.
        std::fprintf(stderr, "lib_VantaWord : %s\n", e.what());
        return -1;
    } catch (...) {
        return -1;
    }
}

} // namespace

ZEP_DOC_EXPORT int ExecuteXMLDocument(const char* xml)
{
    int result = execute(xml);
    zep::office::disconnectAll();
    return result;
}
