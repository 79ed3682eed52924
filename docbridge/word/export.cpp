// lib_VantaWord.so: the word-processor document library.

#include "docbridge/docrun/export.h"
#include "docbridge/office/office.h"
#include "docbridge/word/wordform.h"

ZEP_DOC_EXPORT int ExecuteXMLDocument(const char* xml)
{
    return zep::office::executeDocument("lib_VantaWord", xml, [](std::string_view text) {
        zep::word::TForm1 form([] { return zep::office::connectWordProcessor(zep::office::settingsFromEnvironment()); });
        form.execute(text);
    });
}
