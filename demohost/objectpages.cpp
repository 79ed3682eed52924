#include "demohost/objectpages.h"

#include "hostlink/protocol.h"

namespace demohost {

using namespace ds;

namespace {

// Where the values sit: text written at (row, col) starts one cell to the right
// of its attribute.
struct Value {
    int row, col;
    const char* text;
    int length; // cells the objects read
};

constexpr int kLabelCol = 2;
constexpr int kValueCol = 23;
constexpr int kIconCol = 70;
constexpr uint8_t kIconWidth = 4;

constexpr Value kWeb{3, kValueCol, "www.qornet.fr", 30};
constexpr Value kMailTo{5, kValueCol, "ventes@exemple.fr", 30};
constexpr Value kMailCc{6, kValueCol, "compta@exemple.fr", 30};
constexpr Value kMailSubject{7, kValueCol, "Commande 4711", 30};
constexpr Value kMailBody{8, kValueCol, "Merci de confirmer la livraison.", 40};
constexpr Value kNotice{10, kValueCol, kNoticeFile, 10};
constexpr Value kName{12, kValueCol, "Dupont et fils", 30};
constexpr Value kCity{13, kValueCol, "Lyon", 30};
constexpr Value kLogo{21, kValueCol, kLogoFile, 8};

// The table of sales: a label and two values a row.
constexpr int kTableRow = 16;
constexpr int kRegionCol = 3, kRegionLength = 10;
constexpr int kAmountCol = 15, kAmountLength = 8;
constexpr int kQuantityCol = 26, kQuantityLength = 8;
struct Sale {
    const char* region;
    const char* amount;
    const char* quantity;
};
constexpr Sale kSales[] = {{"Nord", "1200", "12"}, {"Sud", "800", "8"}, {"Est", "650", "5"}, {"Ouest", "990", "9"}};

// The checks page.
constexpr Value kOutside{4, 30, "hors.jpg", 8};
constexpr Value kForgotten{6, 30, kNoticeFile, 10};
constexpr Value kTall{12, 30, kTallPictureFile, 9};

uint8_t u8(int v) { return uint8_t(v); }

void label(Screen& s, int row, const std::string& text) { s.text(row, kLabelCol - 1, text); }
void value(Screen& s, const Value& v) { s.text(v.row, v.col - 1, v.text, ATTR_HIGH); }

} // namespace

void ObjectPages::drawObjects(Screen& s) const
{
    label(s, kWeb.row, "Site web  . . . . . :");
    value(s, kWeb);
    label(s, kMailTo.row, "Courriel  . . . . . :");
    value(s, kMailTo);
    label(s, kMailCc.row, "Copie . . . . . . . :");
    value(s, kMailCc);
    label(s, kMailSubject.row, "Objet . . . . . . . :");
    value(s, kMailSubject);
    label(s, kMailBody.row, "Message . . . . . . :");
    value(s, kMailBody);
    label(s, kNotice.row, "Notice (LibreOffice) :");
    value(s, kNotice);
    label(s, kName.row, "Lettre : client  . . :");
    value(s, kName);
    label(s, kCity.row, "         ville . . . :");
    value(s, kCity);
    s.text(kTableRow - 1, kRegionCol - 1, "Région      Montant    Quantité   (graphique, tableur)", ATTR_HIGH);
    for (int i = 0; i < int(std::size(kSales)); ++i) {
        s.text(kTableRow + i, kRegionCol - 1, kSales[i].region);
        s.text(kTableRow + i, kAmountCol - 1, kSales[i].amount);
        s.text(kTableRow + i, kQuantityCol - 1, kSales[i].quantity);
    }
    label(s, kLogo.row, "Logo de l'hôte  . . :");
    value(s, kLogo);
}

void ObjectPages::drawChecks(Screen& s) const
{
    s.text(3, kLabelCol - 1, "Un client correct refuse ou ignore ce que l'hôte envoie ici :", ATTR_HIGH);
    label(s, kOutside.row, "Image hors du dossier :");
    value(s, kOutside);
    s.text(kOutside.row + 1, kLabelCol + 2, "nom ../.. : réponse 00, rien d'écrit, pas d'image");
    label(s, kForgotten.row, "Programme oublié  . . :");
    value(s, kForgotten);
    s.text(kForgotten.row + 1, kLabelCol + 2, "une trame de fichier trop courte efface le programme cité avant");
    label(s, 9, "Tableur sans colonne :");
    s.text(10, kLabelCol + 2, "aucune ligne de données : le double-clic ne fait rien");
    label(s, kTall.row, "Image 1 x 65535 . . :");
    value(s, kTall);
    s.text(kTall.row + 1, kLabelCol + 2, "35 octets : le cadre vide, rien de décodé ni d'agrandi");
}

GraphicsScript ObjectPages::objects() const
{
    GraphicsScript g(codec_);
    auto cat = [](std::initializer_list<std::vector<uint8_t>> parts) {
        std::vector<uint8_t> out;
        for (const auto& p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    auto anchor = [](const Value& v) {
        return std::vector<uint8_t>{u8(v.row), u8(v.col), u8(v.length)};
    };
    auto icon = [](int row, int col = kIconCol) { return std::vector<uint8_t>{u8(row), u8(col), kIconWidth}; };
    g.reset();

    g.kind(hostlink::kKindWeb);
    g.frame(cat({anchor(kWeb), icon(kWeb.row)}));

    g.kind(hostlink::kKindMail);
    g.frame(cat({anchor(kMailTo), icon(kMailTo.row), g.name(hostlink::kMailTo)}));
    g.frame(cat({anchor(kMailCc), icon(kMailTo.row), g.name("CC")}));
    g.frame(cat({anchor(kMailSubject), icon(kMailTo.row), g.name("SUBJECT")}));
    g.frame(cat({anchor(kMailBody), icon(kMailTo.row), g.name(hostlink::kMailBody)}));
    g.frame({0});

    // The notice, opened read-only by the office.
    g.kind(hostlink::kKindShell);
    g.frame(cat({g.name(hostlink::kShellProgram), anchor(kNotice), icon(kNotice.row), g.text("soffice")}));
    g.frame(cat({g.name(hostlink::kShellParameter), anchor(kNotice), icon(kNotice.row), g.text("--view")}));
    g.frame(cat({g.name(hostlink::kShellFile), anchor(kNotice), icon(kNotice.row)}));
    g.request(kNotice.text, kNotice.length);
    g.frame(cat({GraphicsScript::description(file(kNoticeFile)), g.name("ZEP"), g.name("DOCS"), g.name(""),
                 g.text(kNoticeFile)}));
    g.serve(file(kNoticeFile), kNoticeFile);
    g.frame({0});

    g.kind(hostlink::kKindImage);
    g.frame(anchor(kLogo));
    g.request(kLogo.text, kLogo.length);
    g.frame(cat({{19, 50, 20}, GraphicsScript::description(file(kLogoFile)), g.name("ZEP"),
                 g.name("IMAGES"), g.name(""), g.text(kLogoFile)}));
    g.serve(file(kLogoFile), kLogoFile);

    // The letter: the template with the first variable, then one more variable.
    g.kind(hostlink::kKindWord);
    g.frame(cat({g.name("ZEP"), g.name("MODELES"), g.name(""), icon(kName.row),
                 GraphicsScript::description(file(kLetterFile)), g.text(kLetterFile)}));
    g.serve(file(kLetterFile), kLetterFile);
    g.frame(cat({anchor(kName), g.text("NOM")}));
    g.kind(hostlink::kKindWord);
    g.frame(cat({anchor(kCity), g.text("VILLE")}));

    const std::string rows = std::to_string(1000 + std::size(kSales)).substr(1);
    g.kind(hostlink::kKindChart);
    g.frame(cat({g.name(""), g.name(""), g.name(""), icon(kTableRow, 58), g.text(rows), g.text("Ventes")}));
    g.frame(cat({{u8(kTableRow), u8(kRegionCol), u8(kRegionLength)}, g.name("Label"),
                 {u8(kTableRow), u8(kAmountCol), u8(kAmountLength)}, g.name("Value")}));

    g.kind(hostlink::kKindExcel);
    g.frame(cat({g.name(""), g.name(""), g.name(""), icon(kTableRow, 64), g.text(rows)}));
    g.frame(cat({{u8(kTableRow), u8(kRegionCol), u8(kRegionLength)}, g.name("Label")}));
    g.frame(cat({{u8(kTableRow), u8(kAmountCol), u8(kAmountLength)}, g.name("Value")}));
    g.frame(cat({{u8(kTableRow), u8(kQuantityCol), u8(kQuantityLength)}, g.name("Value")}));
    g.frame({0});

    g.end();
    return g;
}

GraphicsScript ObjectPages::checks() const
{
    GraphicsScript g(codec_);
    auto cat = [](std::initializer_list<std::vector<uint8_t>> parts) {
        std::vector<uint8_t> out;
        for (const auto& p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    g.reset();
    // A picture named outside the download folder.
    g.kind(hostlink::kKindImage);
    g.frame({u8(kOutside.row), u8(kOutside.col), u8(kOutside.length)});
    g.request(kOutside.text, kOutside.length);
    g.frame(cat({{u8(kOutside.row), 60, 8}, GraphicsScript::description(file(kLogoFile)), g.name(".."),
                 g.name(".."), g.name(""), g.text("hors.jpg")}));
    g.serve(file(kLogoFile), "../../hors.jpg", false);

    // A program, then a file frame too short: the program is forgotten.
    std::vector<uint8_t> at{u8(kForgotten.row), u8(kForgotten.col), u8(kForgotten.length),
                            u8(kForgotten.row), kIconCol, kIconWidth};
    g.kind(hostlink::kKindShell);
    g.frame(cat({g.name(hostlink::kShellProgram), at, g.text("oublie")}));
    g.frame(cat({g.name(hostlink::kShellFixedFile), at}));
    g.frame(g.text("trop court"));
    g.frame(cat({g.name(hostlink::kShellFixedFile), at}));
    g.frame(cat({GraphicsScript::description(file(kNoticeFile)), g.name("ZEP"), g.name("DOCS"), g.name(""),
                 g.text(kNoticeFile)}));
    g.serve(file(kNoticeFile), kNoticeFile);
    g.frame({0});

    // A spreadsheet whose column list is empty.
    g.kind(hostlink::kKindExcel);
    g.frame(cat({g.name(""), g.name(""), g.name(""), {9, u8(kIconCol), kIconWidth}, g.text("004")}));
    g.frame({0});

    // A picture 30 columns wide whose header announces 1 x 65535 pixels.
    g.kind("IMG");
    g.frame({u8(kTall.row), u8(kTall.col), u8(kTall.length)});
    g.request(kTall.text, kTall.length);
    g.frame(cat({{u8(kTall.row + 2), 45, 30}, GraphicsScript::description(file(kTallPictureFile)), g.name("ZEP"),
                 g.name("IMAGES"), g.name(""), g.text(kTallPictureFile)}));
    g.serve(file(kTallPictureFile), kTallPictureFile);
    g.end();
    return g;
}

GraphicsScript ObjectPages::clear() const
{
    GraphicsScript g(codec_);
    g.end();
    return g;
}

GraphicsScript ObjectPages::screenPicture(bool on) const
{
    GraphicsScript g(codec_);
    if (!on) {
        g.frame({0});
        return g;
    }
    std::vector<uint8_t> f = g.name("ZEP");
    for (const auto& part : {g.name("ECRANS"), GraphicsScript::description(file(kScreenPictureFile)),
                             g.text(kScreenPictureFile)})
        f.insert(f.end(), part.begin(), part.end());
    g.frame(f);
    g.serve(file(kScreenPictureFile), kScreenPictureFile);
    return g;
}

GraphicsScript ObjectPages::sessionPicture(int mode) const
{
    GraphicsScript g(codec_);
    g.frame({u8(mode)});
    if (mode == hostlink::kSessionPictureNone)
        return g;
    std::vector<uint8_t> f = GraphicsScript::description(file(kSessionPictureFile));
    for (uint8_t b : g.text(kSessionPictureFile))
        f.push_back(b);
    g.frame(f);
    g.serve(file(kSessionPictureFile), kSessionPictureFile);
    return g;
}

} // namespace demohost
