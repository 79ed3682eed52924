// zepxfer: transfers between the PC and the host through libzeplink.so, from dialogs,
// from a configuration file, or unattended with "/B".

#include "batch.h"
#include "binding.h"
#include "cmdline.h"
#include "common/paths.h"
#include "common/qt/translations.h"
#include "common/text.h"
#include "common/version.h"
#include "ui/Ubase.h"
#include "ui/interactive.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

namespace {

constexpr const char* kNoLibrary = "DLL ZEPLINK introuvable";

// Batch mode makes no Qt application at all: it must run from cron, without a display.
int runBatchMode(const zepxfer::CommandLine& cl, const std::string& folder, const std::string& library)
{
    if (library.empty()) {
        std::fprintf(stderr, "%s\n", kNoLibrary);
        return zepxfer::kExitNoLibrary;
    }
    std::string path = zepxfer::resolveConfigArgument(cl.config, folder);
    std::string outcome;
    int code = zepxfer::runBatch(path, zepxfer::Context{folder, library}, outcome);
    std::FILE* out = code == zepxfer::kExitOk ? stdout : stderr;
    std::fprintf(out, "%s\n", zep::cp1252ToUtf8(outcome).c_str());
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    zepxfer::CommandLine cl = zepxfer::parseCommandLine(args);
    if (cl.mode == zepxfer::Mode::End)
        return 0;
    if (cl.mode == zepxfer::Mode::Version) {
        std::printf("zepxfer %s\n", zep::version());
        return 0;
    }

    std::string folder = zep::programFolder();
    std::string library = zepxfer::findLibrary(folder);
    if (cl.mode == zepxfer::Mode::Batch)
        return runBatchMode(cl, folder, library);

    QApplication app(argc, argv);
    zep::installQtTranslations();
    if (library.empty()) {
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral(" Erreur"), QString::fromLatin1(kNoLibrary),
                        QMessageBox::Ok);
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return 0;
    }
    zepxfer::AppState state;
    state.programFolder = folder;
    state.libraryPath = library;
    return zepxfer::runInteractive(cl, state);
}
