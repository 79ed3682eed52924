// zep: the 5250 terminal client.

#include "Uzep1.h"
#include "appstate.h"

#include "common/paths.h"
#include "common/qt/translations.h"
#include "common/shell.h"
#include "hostlink/update.h"

#include <QApplication>

#include <cstdio>

#include <filesystem>

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    zep::installQtTranslations();
    // The dialog is hidden during a session: only its own close ends the program.
    qapp.setQuitOnLastWindowClosed(false);
    zep::ui::AppState st;
    st.programFolder = zep::programFolder();
    st.programPath = zep::programPath();

    // An update is still being installed: tell the user and end without a window.
    if (std::filesystem::exists(st.programFolder + "/" + hostlink::kUpdateMarker)) {
        const std::string text = "Mise à jour en cours   Réessayer plus tard";
        std::fprintf(stderr, "%s\n", text.c_str());
        if (!zep::findOnPath({"notify-send"}).empty())
            zep::runAndWait({"notify-send", "ZEP", text});
        return 1;
    }
    QString profile = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    zep::ui::Tfzep1 dialog(st, profile);
    dialog.show();
    return qapp.exec();
}
