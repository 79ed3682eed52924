// lib_VantaChart.so: a chart document turned into the chart window.

#include "docbridge/chart/uform1.h"
#include "docbridge/docrun/export.h"

#include "common/qt/translations.h"

#include <QApplication>

#include <memory>

ZEP_DOC_EXPORT int ExecuteXMLDocument(const char* xml)
{
    if (!xml)
        return -1;
    try {
        // docrun brings no application object; a host program may.
        std::unique_ptr<QApplication> app;
        if (!QApplication::instance()) {
            static int argc = 1;
            static char name[] = "lib_VantaChart";
            static char* argv[] = {name, nullptr};
            app = std::make_unique<QApplication>(argc, argv);
            zep::installQtTranslations();
        }
        int result = -1;
        {
            zep::TForm1 form;
            result = form.execute(xml);
        }
        return result;
    } catch (...) {
        return -1;
    }
}
