// docrun: hands an XML document to the document library chosen by a letter.
//   docrun <w|e|c> <xml>
// Ends silently for a missing argument or an unknown letter.

#include "docbridge/docrun/export.h"
#include "docbridge/docrun/launcher.h"

#include "common/paths.h"
#include "common/qt/translations.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

#include <csignal>
#include <cstdio>
#include <dlfcn.h>

namespace {

constexpr int kExitDone = 0;
constexpr int kExitDocumentFailed = 1;
constexpr int kExitLibraryProblem = 2;

void showLibraryProblem(int argc, char** argv, const std::string& path)
{
    QApplication app(argc, argv);
    zep::installQtTranslations();
    QMessageBox::critical(nullptr, QString::fromUtf8("Problème DLL"), QString::fromStdString(path),
                          QMessageBox::Ok);
}

} // namespace

int main(int argc, char** argv)
{
    // An office that quits in the middle of a call must give -1, not kill us on a dead pipe.
    std::signal(SIGPIPE, SIG_IGN);
    auto request = zep::readDocRequest(argc, argv);
    if (!request)
        return kExitDone;
    std::string file = zep::libraryFileFor(request->letter);
    if (file.empty())
        return kExitDone;

    std::string path = zep::programFolder() + "/" + file;
    // The library stays loaded until the end: its windows and threads may outlive the call.
    void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    auto execute = lib ? reinterpret_cast<ExecuteXMLDocumentFn>(dlsym(lib, kExecuteXMLDocumentName)) : nullptr;
    if (!execute) {
        const char* why = dlerror();
        std::fprintf(stderr, "docrun: %s\n", why ? why : path.c_str());
        showLibraryProblem(argc, argv, path);
        return kExitLibraryProblem;
    }
    int result = -1;
    try {
        result = execute(request->xml.c_str());
    } catch (...) {
        result = -1;
    }
    return result == 0 ? kExitDone : kExitDocumentFailed;
}
