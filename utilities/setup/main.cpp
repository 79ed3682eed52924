// setup: installs the host-side server on an IBM i through its FTP server, from the
// archive it carries (or one given with --archive).

#include "startup.h"

#include "common/qt/translations.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    zep::installQtTranslations();
    return setup::runSetup(QApplication::arguments());
}
