#include "profile.h"

#include "common/inifile.h"
#include "common/paths.h"
#include "common/text.h"

#include <charconv>
#include <filesystem>

namespace zep::ui {

namespace {

constexpr const char* kHote = "hote";
constexpr const char* kWindow = "window";
constexpr const char* kLoupe = "loupe";

struct StyleWord {
    unsigned bit;
    const char* word;
};
constexpr StyleWord kStyleWords[] = {
    {kStyleBold, "BOLD"}, {kStyleItalic, "ITALIC"}, {kStyleUnder, "UNDER"}, {kStyleStrike, "STRIKE"}};

// Integer value of a key, or nullopt-like false when absent or not a number.
bool readInt(const IniDocument& doc, const char* section, const char* key, int& out)
{
    if (!doc.has(section, key))
        return false;
    std::string v(trim(doc.value(section, key)));
    int n = 0;
    auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (ec != std::errc() || ptr != v.data() + v.size() || v.empty())
        return false;
    out = n;
    return true;
}

void readText(const IniDocument& doc, const char* section, const char* key, std::string& out)
{
    if (doc.has(section, key))
        out = doc.value(section, key);
}

void readBool(const IniDocument& doc, const char* section, const char* key, bool& out)
{
    if (doc.has(section, key))
        out = isTrue(doc.value(section, key));
}

bool isBareName(const std::string& path)
{
    return path.find('/') == std::string::npos;
}

} // namespace

const char* boolText(bool v) { return v ? "O" : "N"; }

bool isTrue(const std::string& v) { return upperCp1252(trim(v)) == "O"; }

unsigned parseFontStyle(const std::string& text)
{
    unsigned style = 0;
    std::string_view rest = text;
    while (true) {
        auto comma = rest.find(',');
        std::string_view item = trim(rest.substr(0, comma));
        for (const auto& w : kStyleWords)
            if (equalsNoCase(item, w.word))
                style |= w.bit;
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
    return style;
}

std::string formatFontStyle(unsigned style)
{
    std::string out;
    for (const auto& w : kStyleWords) {
        if (!(style & w.bit))
            continue;
        if (!out.empty())
            out += ',';
        out += w.word;
    }
    return out;
}

void readProfile(const std::string& path, const std::string& programFolder, Profile& p)
{
    IniDocument doc = IniFile(path).load();
    readText(doc, kHote, "adresse", p.adresse);
    readText(doc, kHote, "port", p.port);
    readText(doc, kHote, "ecran", p.ecran);
    if (p.ecran.size() > 10)
        p.ecran.resize(10);
    readText(doc, kHote, "user", p.user);
    if (p.user.size() > 10)
        p.user.resize(10);
    readBool(doc, kHote, "bkeepa", p.bkeepa);
    readText(doc, kHote, "tkeepa", p.tkeepa);
    if (p.tkeepa.size() > 2)
        p.tkeepa.resize(2);
    readBool(doc, kHote, "maj", p.maj);
    readBool(doc, kHote, "commandes", p.commandes);
    p.tls = hostlink::readTlsKeys(doc, kHote);

    readBool(doc, kWindow, "igraph", p.igraph);
    // An empty image key counts as absent.
    std::string image = doc.value(kWindow, "image");
    if (!std::string(trim(image)).empty())
        p.image = image;
    else if (p.image.empty() && !programFolder.empty()
             && std::filesystem::exists(programFolder + "/" + kDefaultPicture))
        p.image = programFolder + "/" + kDefaultPicture;
    readBool(doc, kWindow, "noimage", p.noimage);
    readBool(doc, kWindow, "debug", p.debug);
    readBool(doc, kWindow, "log", p.log);
    readBool(doc, kWindow, "bureautique", p.bureautique);
    readInt(doc, kWindow, "top", p.top);
    readInt(doc, kWindow, "left", p.left);
    readInt(doc, kWindow, "width", p.width);
    readInt(doc, kWindow, "height", p.height);
    if (p.width <= 0 || p.height <= 0) {
        p.top = p.left = 0;
        p.width = kDefaultWidth;
        p.height = kDefaultHeight;
    }
    readBool(doc, kWindow, "winmax", p.winmax);
    readText(doc, kWindow, "fontname", p.fontname);
    if (doc.has(kWindow, "fontstyle"))
        p.fontstyle = parseFontStyle(doc.value(kWindow, "fontstyle"));
    readBool(doc, kWindow, "cadre", p.cadre);
    readBool(doc, kWindow, "regle", p.regle);
    readInt(doc, kWindow, "couleur_regle", p.couleurRegle);
    readBool(doc, kWindow, "touches", p.touches);
    readBool(doc, kWindow, "conserv_touches", p.conservTouches);
    if (doc.has(kWindow, "boutons"))
        p.flatButtons = upperCp1252(trim(doc.value(kWindow, "boutons"))) == "FLAT";
    int d = 0;
    if (readInt(doc, kWindow, "dfrwrt", d) && d >= 0 && d <= 2)
        p.dfrwrt = d;
    readBool(doc, kWindow, "hotspots", p.hotspots);
    int clicks = 0;
    if (readInt(doc, kWindow, "hotclic", clicks) && (clicks == 1 || clicks == 2))
        p.hotclic = clicks;
    readText(doc, kWindow, "clavier", p.clavier);

    readInt(doc, kLoupe, "gros", p.gros);
    readInt(doc, kLoupe, "top", p.loupeTop);
    readInt(doc, kLoupe, "left", p.loupeLeft);
    readInt(doc, kLoupe, "width", p.loupeWidth);
    readInt(doc, kLoupe, "height", p.loupeHeight);
}

std::string picturePath(const Profile& p, const std::string& programFolder)
{
    if (p.noimage || std::string(trim(p.image)).empty())
        return {};
    if (isBareName(p.image))
        return programFolder + "/" + p.image;
    return p.image;
}

std::string keyMapPath(const Profile& p, const std::string& profilePath)
{
    std::string named(trim(p.clavier));
    if (named.empty()) {
        std::string folder = userConfigFolder();
        return folder.empty() ? std::string() : folder + "/clavier.ini";
    }
    if (named.front() == '/' || profilePath.empty())
        return named;
    return (std::filesystem::path(profilePath).parent_path() / named).string();
}

bool writeConnection(const std::string& path, const Profile& p)
{
    IniFile ini(path);
    IniDocument doc = ini.load();
    if (!std::string(trim(p.user)).empty())
        doc.set(kHote, "user", p.user);
    doc.set(kHote, "ecran", p.ecran);
    doc.set(kHote, "port", p.port);
    doc.set(kHote, "adresse", p.adresse);
    doc.set(kHote, "bkeepa", boolText(p.bkeepa));
    doc.set(kHote, "tkeepa", p.tkeepa);
    doc.set(kWindow, "igraph", boolText(p.igraph));
    doc.set(kWindow, "image", p.image);
    return ini.save(doc);
}

bool writeDisplay(const std::string& path, const Profile& p)
{
    IniFile ini(path);
    IniDocument doc = ini.load();
    doc.set(kWindow, "top", std::to_string(p.top));
    doc.set(kWindow, "left", std::to_string(p.left));
    doc.set(kWindow, "width", std::to_string(p.width));
    doc.set(kWindow, "height", std::to_string(p.height));
    if (!p.fontname.empty()) {
        doc.set(kWindow, "fontname", p.fontname);
        doc.set(kWindow, "fontstyle", formatFontStyle(p.fontstyle));
    }
    doc.set(kWindow, "cadre", boolText(p.cadre));
    doc.set(kWindow, "regle", boolText(p.regle));
    doc.set(kWindow, "winmax", boolText(p.winmax));
    doc.set(kWindow, "touches", boolText(p.touches));
    doc.set(kWindow, "conserv_touches", boolText(p.conservTouches));
    doc.set(kWindow, "couleur_regle", std::to_string(p.couleurRegle));
    doc.set(kWindow, "dfrwrt", std::to_string(p.dfrwrt));
    doc.set(kLoupe, "gros", std::to_string(p.gros));
    doc.set(kLoupe, "top", std::to_string(p.loupeTop));
    doc.set(kLoupe, "left", std::to_string(p.loupeLeft));
    doc.set(kLoupe, "width", std::to_string(p.loupeWidth));
    doc.set(kLoupe, "height", std::to_string(p.loupeHeight));
    return ini.save(doc);
}

} // namespace zep::ui
