// lib_VantaExcel.so: the spreadsheet document library.

#include "docbridge/docrun/export.h"
#include "common/decimal.h"
#include "docbridge/excel/excelform.h"
#include "docbridge/office/office.h"

ZEP_DOC_EXPORT int ExecuteXMLDocument(const char* xml)
{
    return zep::office::executeDocument("lib_VantaExcel", xml, [](std::string_view text) {
        zep::excel::TForm1 form([] { return zep::office::connectSpreadsheet(zep::office::settingsFromEnvironment()); },
                                zep::userDecimalSeparator());
        form.execute(text);
    });
}
