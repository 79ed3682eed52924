#pragma once
// The session profile (.zep): what the connection dialog and the session window
// keep between runs.

#include "hostlink/tlsconfig.h"

#include <string>

namespace zep::ui {

// Font style bits, in the order the profile writes them.
enum FontStyle : unsigned {
    kStyleBold = 1,
    kStyleItalic = 2,
    kStyleUnder = 4,
    kStyleStrike = 8,
};

constexpr int kDefaultWidth = 888;
constexpr int kDefaultHeight = 625;
constexpr int kDefaultRulerColour = 0x00FF00; // Windows colour 0x00BBGGRR
constexpr const char* kDefaultPicture = "interne/QOR_00.jpg";

struct Profile {
    // hote
    std::string adresse;
    std::string port;
    std::string ecran;
    std::string user;
    bool bkeepa = false;
    std::string tkeepa = "00";
    // Ask the user, when tls.ini does not say, whether the host may update the
    // program (maj) or run commands and open files (commandes). Never written.
    bool maj = false;
    bool commandes = false;
    hostlink::TlsKeys tls;    // tls and empreinte, only stricter than tls.ini's (never written)
    // window
    bool igraph = true;
    std::string image;      // as written in the profile (a bare name is in the program folder)
    bool noimage = false;
    bool debug = false;
    bool log = false;
    int top = 0, left = 0, width = kDefaultWidth, height = kDefaultHeight;
    bool winmax = false;
    std::string fontname;
    unsigned fontstyle = 0;
    bool cadre = false;
    bool regle = false;
    int couleurRegle = kDefaultRulerColour;
    bool touches = false;
    bool conservTouches = false;
    bool flatButtons = false; // boutons=FLAT
    int dfrwrt = 0;
    bool bureautique = true; // start the office when a letter or spreadsheet object is shown
    bool hotspots = true;   // "F3=..." texts of the screen take clicks
    int hotclic = 2;        // clicks that press a hotspot: 1 or 2
    std::string clavier;    // another key map file than the user's own
    // loupe
    int gros = 2;
    int loupeTop = 0, loupeLeft = 0, loupeWidth = 220, loupeHeight = 225;
};

// "O" when true.
const char* boolText(bool v);
// True when the trimmed, upper-cased value is "O".
bool isTrue(const std::string& v);

unsigned parseFontStyle(const std::string& text);
std::string formatFontStyle(unsigned style);

// getini: reads every key present; a missing key keeps the current value. A
// zero width or height gives 0,0 and 888 x 625. programFolder gives the default
// picture when the profile names none.
void readProfile(const std::string& path, const std::string& programFolder, Profile& p);
// The picture file the profile asks for: empty when none; a bare name in the program folder.
std::string picturePath(const Profile& p, const std::string& programFolder);
// The key map file: the profile's own (a relative name beside the profile), else
// clavier.ini of the user's settings folder.
std::string keyMapPath(const Profile& p, const std::string& profilePath);

// Exit save, step 2: the connection keys and igraph, image.
bool writeConnection(const std::string& path, const Profile& p);
// Exit save after a session: window and magnifier keys.
bool writeDisplay(const std::string& path, const Profile& p);

} // namespace zep::ui
