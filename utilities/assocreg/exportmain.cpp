// assocreg_export: writes the file types, icons and desktop entries of the suite below
// a data folder, as a package installs them for every user:  assocreg_export <dossier>

#include "utilities/assocreg/datafiles.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "Usage : assocreg_export <dossier>\n");
        return 2;
    }
    std::string error = zep::assocreg::writeSystemFiles(argv[1]);
    if (!error.empty()) {
        std::fprintf(stderr, "assocreg_export : %s\n", error.c_str());
        return 1;
    }
    return 0;
}
