// assocreg: makes .zep files open with zep, and .dlc and .ulc files with zepxfer, for
// this user. It registers the programs of its own folder as soon as its window shows,
// then removes itself when the registration took and its file is the user's to remove.

#include "utilities/assocreg/Ufassocreg.h"
#include "utilities/assocreg/selfremove.h"

#include "common/paths.h"
#include "common/qt/translations.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    zep::installQtTranslations();
    zep::assocreg::Tfassocreg window(zep::assocreg::Places::fromEnvironment(zep::programFolder()));
    window.show();
    app.exec();
    if (!window.succeeded())
        return 1;
    zep::assocreg::removeOwnFile(zep::programPath());
    return 0;
}
