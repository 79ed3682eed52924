#pragma once
// Registers the file types of the suite with the desktop: the shared-mime-info package,
// the icons, the desktop entries of zep and zepxfer, the two caches, and zep/zepxfer as
// the default programs of .zep and .dlc/.ulc.

#include <functional>
#include <string>

namespace zep::assocreg {

// Where things are: the folder of zep and zepxfer, the user's data and config folders.
struct Places {
    std::string programFolder;
    std::string dataHome;     // $XDG_DATA_HOME, else ~/.local/share
    std::string configHome;   // $XDG_CONFIG_HOME, else ~/.config (where mimeapps.list lives)

    static Places fromEnvironment(std::string programFolder);
};

// One step of the registration and how it went.
struct Step {
    std::string title;
    bool ok = false;
    std::string detail;   // the reason of a failure, French
};

class Registrar {
public:
    using Report = std::function<void(const Step&)>;

    explicit Registrar(Places places) : places_(std::move(places)) {}

    // Runs the steps in order, reporting each; stops at the first failure, since every
    // step needs the ones before. True when all succeeded.
    bool run(const Report& report);

    const Places& places() const { return places_; }

private:
    std::string checkPrograms() const;
    std::string writeMimePackage() const;
    std::string writeIcons() const;
    std::string writeDesktopEntries() const;
    std::string updateMimeDatabase() const;
    std::string updateDesktopDatabase() const;
    std::string setDefaults() const;

    Places places_;
};

} // namespace zep::assocreg
