// setup: installs the host-side server on an IBM i through its FTP server, from the
// archive it carries (or one given with --archive).

#include "startup.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return setup::runSetup(QApplication::arguments());
}
