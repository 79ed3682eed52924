// zep: the 5250 terminal client.

#include "Uzep1.h"
#include "appstate.h"

#include "common/paths.h"
#include "common/qt/translations.h"
#include "common/shell.h"
#include "common/version.h"
#include "hostlink/update.h"

#include <QApplication>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// An update is still being put in place: the user is told, and no window opens
// (checked before Qt starts, so also without a display).
bool updatePending(const std::string& programFolder)
{
    struct stat st;
    if (::lstat((programFolder + "/" + hostlink::kUpdateMarker).c_str(), &st) != 0)
        return false;
    const std::string text = "Mise à jour en cours   Réessayer plus tard";
    std::fprintf(stderr, "%s\n", text.c_str());
    if (!zep::findOnPath({"notify-send"}).empty())
        zep::startDetached({"notify-send", "ZEP", text});
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("zep %s\n", zep::version());
        return 0;
    }
    zep::ui::AppState st;
    st.programFolder = zep::programFolder();
    st.programPath = zep::programPath();
    if (updatePending(st.programFolder))
        return 1;

    QApplication qapp(argc, argv);
    zep::installQtTranslations();
    // The dialog is hidden during a session: only its own close ends the program.
    qapp.setQuitOnLastWindowClosed(false);
    QString profile = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    zep::ui::Tfzep1 dialog(st, profile);
    dialog.show();
    return qapp.exec();
}
