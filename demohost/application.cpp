#include "demohost/application.h"

#include "demohost/database.h"
#include "demohost/hostcode.h"
#include "demohost/objectpages.h"
#include "demohost/peer.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace demohost {

using namespace ds;

namespace {
enum FieldId { F_USER = 1, F_PASSWORD, F_OPTION, F_NUM, F_NAME, F_CITY, F_BALANCE, F_ZIP, F_CATEGORY, F_CREATED,
               F_COMMENT, F_CHOICE = 100 };

constexpr int kListRows = 12;
constexpr std::size_t kReadCommandSize = 4; // ESC, the read command and its two control characters
constexpr int kListFirstRow = 6;

// Error codes shown on the error line, with their first- and second-level texts.
enum ErrorCode { E_OPTION = 1, E_REQUIRED = 2, E_NUMBER = 3, E_KEY = 4, E_TOP = 5, E_BOTTOM = 6, E_EXISTS = 7,
                 E_CATEGORY = 8, E_DATABASE = 9, E_SIGNON = 12 };
const std::map<int, std::pair<const char*, const char*>> kErrors = {
    {E_OPTION, {"Option incorrecte.", "Tapez le numéro d'une option de la liste, puis Entrée."}},
    {E_REQUIRED, {"Zone obligatoire non renseignée.", "Le numéro, le nom et la catégorie sont obligatoires."}},
    {E_NUMBER, {"Valeur numérique incorrecte.", "Chiffres, un signe et une virgule au plus ; 9 chiffres dont 2 décimales."}},
    {E_KEY, {"Touche de fonction non autorisée.", "Seules les touches affichées en bas de l'écran sont actives."}},
    {E_TOP, {"Début de la liste atteint.", "Il n'y a pas de page avant celle-ci : utilisez Page suivante."}},
    {E_BOTTOM, {"Fin de la liste atteinte.", "Il n'y a pas de page après celle-ci : utilisez Page précédente."}},
    {E_EXISTS, {"Ce numéro de client existe déjà.", "Choisissez un numéro libre ; la liste des clients les montre."}},
    {E_CATEGORY, {"Catégorie incorrecte.", "La catégorie est A, B ou C."}},
    {E_DATABASE, {"Erreur de la base de données.", "La base de démonstration n'a pas accepté l'opération."}},
    {E_SIGNON, {"Utilisateur ou mot de passe incorrect.", "Vérifiez le nom et le mot de passe (majuscules comprises)."}},
};

std::string trim(const std::string& s)
{
    std::size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

std::string pad(std::string s, std::size_t n)
{
    // Counted in characters: UTF-8 continuation bytes take no cell.
    std::size_t chars = 0, cut = s.size();
    for (std::size_t i = 0; i < s.size(); ++i)
        if ((uint8_t(s[i]) & 0xC0) != 0x80) {
            if (chars == n) {
                cut = i;
                break;
            }
            ++chars;
        }
    s.resize(cut);
    return s + std::string(n > chars ? n - chars : 0, ' ');
}

std::string today()
{
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
}

OutMessage screenMessage(std::vector<uint8_t> bytes) { return {hostlink::kTypeScreen, std::move(bytes)}; }
OutMessage unlock() { return {hostlink::kTypeUnlock, std::nullopt}; }
} // namespace

void seedDocuments(const std::string& ifsFolder)
{
    fs::path folder = fs::path(ifsFolder) / kDocumentsFolder;
    fs::path file = folder / kWelcomeDocument;
    std::error_code ec;
    if (fs::exists(file, ec))
        return;
    fs::create_directories(folder, ec);
    std::ofstream(file, std::ios::binary)
        << "Bienvenue sur l'hôte de démonstration de Zep.\n\n"
           "Ce document vient de l'IFS de l'hôte : il a été envoyé sur le canal de commande dans le dossier "
           "temporaire de la session, puis ouvert sur le PC.\n";
}

Application::Application(const HostCodec& codec, std::string dbPath, UserFile users, std::string device,
                         std::string ifsFolder, std::string signedOnUser)
    : codec_(codec), dbPath_(std::move(dbPath)), users_(std::move(users)), device_(std::move(device)), screen_(codec),
      user_(normaliseUser(signedOnUser)), savedScreen_(codec), ifsFolder_(std::move(ifsFolder))
{
}

std::vector<OutMessage> Application::start() { return user_.empty() ? show(Page::SignOn) : welcome(); }

std::vector<OutMessage> Application::welcome()
{
    auto out = show(Page::Menu, "Bienvenue, " + user_ + ".");
    out.insert(out.begin(), OutMessage{hostlink::kTypeIndicator, std::vector<uint8_t>{hostlink::kIndicatorOff}});
    return out;
}

std::vector<OutMessage> Application::signOff()
{
    user_.clear();
    listPage_ = 0;
    attn_ = awaitingImage_ = awaitingBuffer_ = false;
    savedImage_.clear();
    return show(Page::SignOn);
}

ds::Screen Application::build(Page page, const std::string& note)
{
    Screen s(codec_);
    auto title = [&](const std::string& t, int cols = 80) {
        s.text(1, 2, pad("DEMOHOST", 10), ATTR_BLUE);
        s.text(1, (cols - int(utf8Chars(t))) / 2, t, ATTR_HIGH);
        s.text(1, cols - 12, device_, ATTR_BLUE);
    };
    auto keys = [&](const std::string& t, int row = 23) { s.text(row, 2, t, ATTR_BLUE); };
    switch (page) {
    case Page::SignOn:
        s.clear();
        s.writeToDisplay();
        title("Connexion");
        s.text(3, 40, "Système  . . . . . :   DEMOHOST");
        s.text(4, 40, "Sous-système . . . :   QINTER");
        s.text(5, 40, "Écran  . . . . . . :   " + device_);
        s.text(7, 17, "Utilisateur  . . . . . . . . . .");
        s.inputField(F_USER, 7, 53, 10, FFW1_ALPHA, FFW2_MONOCASE);
        s.text(8, 17, "Mot de passe . . . . . . . . . .");
        s.inputField(F_PASSWORD, 8, 53, 20, FFW1_ALPHA, 0, ATTR_NON_DISPLAY);
        s.text(20, 30, "(C) Zep - hôte de démonstration", ATTR_BLUE);
        s.insertCursor(7, 53);
        s.read(ReadKind::MdtFields);
        break;
    case Page::Menu:
        s.clear();
        s.writeToDisplay();
        title("Menu principal");
        s.text(3, 2, "Choisissez une option :");
        s.text(5, 7, "1. Liste des clients");
        s.text(6, 7, "2. Créer un client");
        s.text(7, 7, "3. Fenêtre de choix");
        s.text(8, 7, "4. Clients et commandes (132 colonnes)");
        s.text(9, 7, "5. Objets graphiques");
        s.text(10, 7, "7. Envoyer un document au PC");
        s.text(11, 7, "8. Ouvrir un document du PC");
        s.text(13, 6, "90. Fin de session");
        if (!note.empty())
            s.text(18, 2, note, ATTR_HIGH);
        s.text(20, 2, "Option ===>");
        s.inputField(F_OPTION, 20, 15, 2, FFW1_DIGITS_ONLY, 0);
        keys("F3=Fin de session");
        s.insertCursor(20, 15);
        s.read(ReadKind::MdtFields);
        break;
    case Page::List: {
        s.clear();
        s.writeToDisplay();
        title("Liste des clients");
        s.text(4, 2, "Numéro  Nom                            Ville                      Solde", ATTR_HIGH);
        std::string err;
        Db db = openReadOnly(dbPath_, &err);
        int shown = 0;
        if (db) {
            sqlite3_stmt* raw = nullptr;
            sqlite3_prepare_v2(db.get(),
                               "SELECT ID, NAME, ifnull(CITY,''), printf('%.2f', ifnull(BALANCE,0)) FROM customers "
                               "ORDER BY ID LIMIT ? OFFSET ?",
                               -1, &raw, nullptr);
            Stmt st(raw);
            if (st) {
                sqlite3_bind_int(st.get(), 1, kListRows);
                sqlite3_bind_int(st.get(), 2, listPage_ * kListRows);
                while (sqlite3_step(st.get()) == SQLITE_ROW) {
                    auto col = [&](int i) {
                        auto t = sqlite3_column_text(st.get(), i);
                        return std::string(t ? reinterpret_cast<const char*>(t) : "");
                    };
                    std::string balance = col(3);
                    for (char& c : balance)
                        if (c == '.')
                            c = ',';
                    std::string line = pad(col(0), 6) + "  " + pad(col(1), 30) + " " + pad(col(2), 20) + " "
                        + std::string(balance.size() < 12 ? 12 - balance.size() : 0, ' ') + balance;
                    s.text(kListFirstRow + shown, 2, line);
                    ++shown;
                }
            }
        }
        bool more = (listPage_ + 1) * kListRows < customerCount();
        s.text(kListFirstRow + kListRows, 66, more ? "A suivre..." : "Fin", ATTR_HIGH);
        if (!note.empty())
            s.text(21, 2, note, ATTR_HIGH);
        keys("F3=Retour   F6=Créer   F10=Copie d'écran   F12=Annuler   Pg suiv/préc");
        // An output field keeps a field in the table for READ MDT FIELDS.
        s.outputField(3, 2, 20, "Page " + std::to_string(listPage_ + 1));
        s.insertCursor(kListFirstRow, 2);
        s.read(ReadKind::MdtFields);
        break;
    }
    case Page::Form:
        s.clear();
        s.writeToDisplay();
        title("Créer un client");
        s.text(4, 2, "Numéro client  . . :");
        s.inputField(F_NUM, 4, 24, 5, FFW1_DIGITS_ONLY, FFW2_RIGHT_ZERO_FILL | FFW2_FIELD_EXIT_REQUIRED);
        s.text(4, 31, "(chiffres, Fin de zone obligatoire)", ATTR_BLUE);
        s.text(6, 2, "Nom  . . . . . . . :");
        s.inputField(F_NAME, 6, 24, 30, FFW1_ALPHA, 0);
        s.text(7, 2, "Ville  . . . . . . :");
        s.inputField(F_CITY, 7, 24, 30, FFW1_ALPHA, FFW2_MONOCASE);
        s.text(8, 2, "Solde  . . . . . . :");
        s.inputField(F_BALANCE, 8, 24, 12, FFW1_NUMERIC_ONLY, FFW2_RIGHT_BLANK_FILL);
        s.text(8, 38, "(ex. -1234,56)", ATTR_BLUE);
        s.text(9, 2, "Code postal  . . . :");
        s.inputField(F_ZIP, 9, 24, 5, FFW1_DIGITS_ONLY, 0);
        s.text(10, 2, "Créé le  . . . . . :");
        s.inputField(F_CREATED, 10, 24, 10, FFW1_BYPASS, 0, ATTR_NORMAL, today());
        s.text(12, 2, "Catégorie (A B C)  :");
        s.inputField(F_CATEGORY, 12, 24, 1, FFW1_ALPHA, FFW2_MONOCASE | FFW2_AUTO_ENTER);
        s.text(12, 27, "(valide la saisie)", ATTR_BLUE);
        keys("F3=Retour   F12=Annuler");
        s.insertCursor(4, 24);
        s.read(ReadKind::InputFields);
        break;
    case Page::Popup: {
        s.clear();
        s.writeToDisplay();
        title("Menu principal");
        s.text(5, 7, "1. Liste des clients");
        s.text(6, 7, "2. Créer un client");
        int fr, fc;
        s.createWindow(6, 20, 8, 34, fr, fc);
        s.text(fr, fc, "Choisissez une action :", ATTR_HIGH);
        s.selectionField(F_CHOICE, fr + 2, fc, {"Liste des clients", "Créer un client", "Écran 132 colonnes",
                                                 "Retour au menu"});
        s.text(fr + 7, fc, "F12=Annuler", ATTR_BLUE);
        s.insertCursor(fr + 2, fc + 1);
        s.read(ReadKind::MdtFields);
        break;
    }
    case Page::Wide: {
        s.clear(true);
        s.writeToDisplay();
        title("Clients et commandes", 132);
        s.text(3, 2,
               pad("Commande", 8) + "  " + pad("Date", 10) + "  " + pad("Client", 30) + "  " + pad("Ville", 25)
                   + "     Montant  " + pad("Qté", 6) + "Libellé",
               ATTR_HIGH);
        std::string err;
        Db db = openReadOnly(dbPath_, &err);
        int row = 4;
        if (db) {
            sqlite3_stmt* raw = nullptr;
            sqlite3_prepare_v2(db.get(),
                               "SELECT o.ID, o.ORDERED, c.NAME, ifnull(c.CITY,''), printf('%.2f', o.AMOUNT), o.QTY, "
                               "ifnull(o.LABEL,'') FROM orders o JOIN customers c ON c.ID = o.CUSTOMER ORDER BY o.ID "
                               "LIMIT 18",
                               -1, &raw, nullptr);
            Stmt st(raw);
            while (st && sqlite3_step(st.get()) == SQLITE_ROW) {
                auto col = [&](int i) {
                    auto t = sqlite3_column_text(st.get(), i);
                    return std::string(t ? reinterpret_cast<const char*>(t) : "");
                };
                std::string amount = col(4);
                std::string line = pad(col(0), 8) + "  " + pad(col(1), 10) + "  " + pad(col(2), 30) + "  "
                    + pad(col(3), 25) + std::string(amount.size() < 12 ? 12 - amount.size() : 0, ' ') + amount
                    + "  " + pad(col(5), 6) + pad(col(6), 40);
                s.text(row++, 2, line);
            }
        }
        if (!lastComment_.empty())
            s.text(23, 2, "Dernier commentaire : " + lastComment_, ATTR_HIGH);
        s.text(25, 2, "Commentaire :");
        s.inputField(F_COMMENT, 25, 17, 100, FFW1_ALPHA, 0);
        s.text(26, 2, "F3=Retour   F12=Annuler   Entrée=Enregistrer le commentaire", ATTR_BLUE);
        s.insertCursor(25, 17);
        s.read(ReadKind::MdtFields);
        break;
    }
    case Page::Objects:
    case Page::ObjectChecks: {
        s.clear();
        s.writeToDisplay();
        ObjectPages pages(codec_, ifsFolder_ + "/" + kObjectFilesFolder);
        if (page == Page::Objects) {
            title("Objets graphiques");
            pages.drawObjects(s);
            keys("F3=Retour  F5=Actualiser  F7=Image session  F8=Image écran  F9=Cas limites");
        } else {
            title("Cas limites des objets");
            pages.drawChecks(s);
            keys("F3=Retour   F12=Annuler");
        }
        if (!note.empty())
            s.text(22, 2, note, ATTR_HIGH);
        // An output field keeps a field in the table for READ MDT FIELDS.
        s.outputField(2, 2, 30, page == Page::Objects ? "Double-cliquez sur un objet" : "Contrôles");
        s.insertCursor(2, 2);
        s.read(ReadKind::MdtFields);
        break;
    }
    case Page::SystemMenu:
        s.clear();
        s.writeToDisplay();
        title(attn_ ? "Menu Attention" : "Menu Appel système");
        s.text(4, 2, "Choisissez une option :");
        s.text(6, 7, "1. Reprendre le travail interrompu");
        s.text(7, 6, "90. Fin de session");
        s.text(20, 2, "Option ===>");
        s.inputField(F_OPTION, 20, 15, 2, FFW1_DIGITS_ONLY, 0);
        keys("F12=Reprendre");
        s.insertCursor(20, 15);
        s.read(ReadKind::MdtFields);
        break;
    }
    return s;
}

std::vector<OutMessage> Application::show(Page page, const std::string& note)
{
    page_ = page;
    errorCode_ = 0;
    screen_ = build(page, note);
    // Status text: the device, then the screen's name where the client reads it.
    std::vector<OutMessage> out;
    out.push_back({hostlink::kTypeHostText, codec_.fromUtf8(pad(device_, hostlink::kHostTextScreenAt)
                                                            + pad(screenId(), hostlink::kHostTextScreenSize))});
    out.push_back(screenMessage(screen_.bytes()));
    return out;
}

std::string Application::screenId() const
{
    static const std::map<Page, const char*> kIds = {
        {Page::SignOn, "CONNEXION"}, {Page::Menu, "MENU"},   {Page::List, "CLIENTS"},   {Page::Form, "CREATION"},
        {Page::Popup, "FENETRE"},    {Page::Wide, "COMMANDES"}, {Page::SystemMenu, "SYSREQ"},
        {Page::Objects, "OBJETS"},   {Page::ObjectChecks, "CONTROLES"}};
    return kIds.at(page_);
}

std::vector<OutMessage> Application::error(int code)
{
    errorCode_ = code;
    auto it = kErrors.find(code);
    std::vector<OutMessage> out;
    out.push_back(screenMessage(errorLine(codec_, code, it->second.first, screen_.rows(), 2)));
    out.push_back(unlock());
    return out;
}

std::string Application::field(const Inbound& in, int id) const
{
    auto fields = screen_.fields();
    for (std::size_t i = 0; i < fields.size() && i < in.fields.size(); ++i)
        if (fields[i].id == id)
            return trim(codec_.toUtf8(in.fields[i]));
    return {};
}

int Application::customerCount() const
{
    std::string err;
    Db db = openReadOnly(dbPath_, &err);
    if (!db)
        return 0;
    sqlite3_stmt* raw = nullptr;
    sqlite3_prepare_v2(db.get(), "SELECT count(*) FROM customers", -1, &raw, nullptr);
    Stmt st(raw);
    return st && sqlite3_step(st.get()) == SQLITE_ROW ? sqlite3_column_int(st.get(), 0) : 0;
}

std::vector<OutMessage> Application::onRecord(const std::vector<uint8_t>& rec)
{
    problem_.clear();
    if (awaitingImage_)
        return onImage(rec);
    if (awaitingBuffer_)
        return onScreenBuffer(rec);
    Expect ex{screen_.fields(), screen_.readKind(), screen_.rows(), screen_.cols(), errorCode_ != 0};
    Inbound in = parseInbound(rec, ex);
    switch (in.kind) {
    case Inbound::Bad:
        problem_ = in.problem;
        return {unlock()};
    case Inbound::HelpInError: {
        auto it = kErrors.find(in.errorCode);
        if (it == kErrors.end() || in.errorCode != errorCode_) {
            problem_ = "aide demandée pour l'erreur " + std::to_string(in.errorCode) + ", affichée : "
                + std::to_string(errorCode_);
            return {unlock()};
        }
        return {screenMessage(errorLine(codec_, in.errorCode, it->second.second, screen_.rows(), 2)), unlock()};
    }
    case Inbound::Attn:
    case Inbound::SysReq: {
        if (page_ == Page::SignOn || page_ == Page::SystemMenu)
            return {unlock()};
        std::string opt = codec_.toUtf8(in.option);
        if (opt == "90")
            return signOff();
        attn_ = in.kind == Inbound::Attn;
        awaitingImage_ = true;
        savedPage_ = page_;
        savedScreen_ = screen_;
        return {screenMessage(saveScreen())};
    }
    case Inbound::Aid:
        return onAid(in);
    }
    return {unlock()};
}

std::vector<OutMessage> Application::onImage(const std::vector<uint8_t>& rec)
{
    awaitingImage_ = false;
    std::string why;
    if (validSavedImage(rec, &why)) {
        savedImage_ = rec;
    } else {
        problem_ = why;
        savedImage_.clear();
    }
    return show(Page::SystemMenu);
}

std::vector<OutMessage> Application::onScreenBuffer(const std::vector<uint8_t>& rec)
{
    awaitingBuffer_ = false;
    std::size_t cells = std::size_t(screen_.rows() * screen_.cols());
    if (rec.size() != cells) {
        problem_ = "READ SCREEN: " + std::to_string(rec.size()) + " octets, " + std::to_string(cells) + " attendus";
        return show(page_);
    }
    std::string text;
    for (int r = 0; r < screen_.rows(); ++r) {
        std::vector<uint8_t> line(rec.begin() + r * screen_.cols(), rec.begin() + (r + 1) * screen_.cols());
        // Nulls and attribute bytes show as blanks.
        for (auto& b : line)
            if (b < kHostBlank)
                b = kHostBlank;
        std::string shown = codec_.toUtf8(line);
        shown.erase(shown.find_last_not_of(' ') + 1);
        text += shown + "\n";
    }
    std::error_code ec;
    fs::create_directories(fs::path(ifsFolder_) / "copies", ec);
    std::string name = "/copies/" + device_ + ".txt";
    std::ofstream out(fs::path(ifsFolder_) / "copies" / (device_ + ".txt"), std::ios::binary | std::ios::trunc);
    out << text;
    return show(page_, out.flush() ? "Copie d'écran enregistrée : " + name : "Copie d'écran impossible : " + name);
}

std::vector<OutMessage> Application::onAid(const Inbound& in)
{
    switch (page_) {
    case Page::SignOn: return signOn(in);
    case Page::Menu: return menu(in);
    case Page::List: return list(in);
    case Page::Form: return form(in);
    case Page::Popup: return popup(in);
    case Page::Wide: return wide(in);
    case Page::SystemMenu: return systemMenu(in);
    case Page::Objects: return objects(in);
    case Page::ObjectChecks: return objectChecks(in);
    }
    return {unlock()};
}

std::vector<OutMessage> Application::signOn(const Inbound& in)
{
    if (in.aid != AID_ENTER)
        return error(E_KEY);
    std::string user = field(in, F_USER);
    // The password keeps its case and inner blanks; only the field's padding goes.
    std::string password;
    auto fields = screen_.fields();
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].id == F_PASSWORD && !in.fields[i].empty()) {
            password = codec_.toUtf8(in.fields[i]);
            password.erase(password.find_last_not_of(' ') + 1);
        }
    if (user.empty() || password.empty() || !users_.check(user, password))
        return error(E_SIGNON);
    user_ = normaliseUser(user);
    return welcome();
}

std::vector<OutMessage> Application::option(int number)
{
    switch (number) {
    case 1:
        listPage_ = 0;
        return show(Page::List);
    case 2: return show(Page::Form);
    case 3: return show(Page::Popup);
    case 4: return show(Page::Wide);
    case 5: return showObjects(Page::Objects, {}, true);
    case 7: return pushDocument();
    case 8:
        // The PC's user picks the document in an open dialog.
        return show(Page::Menu, channel_ && channel_->runCommand(std::string(hostlink::kRunChooseFile))
                                    ? "Choisissez le document sur le PC."
                                    : "Pas de canal de commande avec le PC.");
    case 90: return signOff();
    default: return error(E_OPTION);
    }
}

std::vector<OutMessage> Application::pushDocument()
{
    const std::string name = std::string(kWelcomeDocument);
    std::ifstream in(fs::path(ifsFolder_) / kDocumentsFolder / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in || ifsFolder_.empty())
        return show(Page::Menu, "Document /" + std::string(kDocumentsFolder) + "/" + name + " introuvable.");
    if (!channel_)
        return show(Page::Menu, "Pas de canal de commande avec le PC.");
    std::string refused = channel_->pushFile(name, codec_.fromUtf8(text.str()), true);
    return show(Page::Menu, refused.empty() ? "Document " + name + " envoyé au PC." : "Envoi refusé : " + refused);
}

std::vector<OutMessage> Application::menu(const Inbound& in)
{
    if (in.aid == AID_F3)
        return signOff();
    if (in.aid != AID_ENTER)
        return error(E_KEY);
    std::string opt = field(in, F_OPTION);
    if (opt.empty())
        return error(E_REQUIRED);
    for (char c : opt)
        if (c < '0' || c > '9')
            return error(E_OPTION);
    return option(std::stoi(opt));
}

std::vector<OutMessage> Application::list(const Inbound& in)
{
    switch (in.aid) {
    case AID_F3:
    case AID_F12: return show(Page::Menu);
    case AID_F6: return show(Page::Form);
    case AID_F10:
        if (ifsFolder_.empty())
            return error(E_KEY);
        awaitingBuffer_ = true;
        return {screenMessage(readScreen())};
    case AID_ENTER: return show(Page::List);
    case AID_ROLL_UP:
        if ((listPage_ + 1) * kListRows >= customerCount())
            return error(E_BOTTOM);
        ++listPage_;
        return show(Page::List);
    case AID_ROLL_DOWN:
        if (listPage_ == 0)
            return error(E_TOP);
        --listPage_;
        return show(Page::List);
    default: return error(E_KEY);
    }
}

std::vector<OutMessage> Application::form(const Inbound& in)
{
    if (in.aid == AID_F3 || in.aid == AID_F12)
        return show(Page::Menu);
    if (in.aid != AID_ENTER)
        return error(E_KEY);
    if (!in.anyField)
        return error(E_REQUIRED);
    std::string num = field(in, F_NUM), name = field(in, F_NAME), city = field(in, F_CITY),
                balance = field(in, F_BALANCE), zip = field(in, F_ZIP), cat = field(in, F_CATEGORY);
    if (num.empty() || name.empty() || cat.empty())
        return error(E_REQUIRED);
    for (char c : num + zip)
        if (c < '0' || c > '9')
            return error(E_NUMBER);
    Scaled amount;
    // A trailing minus is how a numeric field shows a negative value.
    std::string b = balance;
    if (!b.empty() && b.back() == '-')
        b = "-" + b.substr(0, b.size() - 1);
    if (!scaleDecimal(b.empty() ? "0" : b, 11, 2, amount))
        return error(E_NUMBER);
    if (cat != "A" && cat != "B" && cat != "C")
        return error(E_CATEGORY);
    int id = std::stoi(num);
    if (id == 0)
        return error(E_NUMBER);
    std::string err;
    Db db = openReadWrite(dbPath_, &err);
    if (!db)
        return error(E_DATABASE);
    sqlite3_stmt* raw = nullptr;
    sqlite3_prepare_v2(db.get(),
                       "INSERT INTO customers (ID, NAME, CITY, BALANCE, CATEGORY, ZIP, CREATED) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?)",
                       -1, &raw, nullptr);
    Stmt st(raw);
    if (!st)
        return error(E_DATABASE);
    std::string value = (amount.negative ? "-" : "") + amount.digits.substr(0, 9) + "." + amount.digits.substr(9);
    std::string date = today();
    sqlite3_bind_int(st.get(), 1, id);
    sqlite3_bind_text(st.get(), 2, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st.get(), 3, city.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st.get(), 4, value.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st.get(), 5, cat.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st.get(), 6, zip.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st.get(), 7, date.c_str(), -1, SQLITE_TRANSIENT);
    int rc = sqlite3_step(st.get());
    if (rc == SQLITE_CONSTRAINT)
        return error(E_EXISTS);
    if (rc != SQLITE_DONE)
        return error(E_DATABASE);
    auto out = show(Page::Menu, "Client " + num + " créé.");
    out.insert(out.begin(), OutMessage{hostlink::kTypeIndicator, std::vector<uint8_t>{hostlink::kIndicatorOn}});
    return out;
}

std::vector<OutMessage> Application::popup(const Inbound& in)
{
    if (in.aid == AID_F12 || in.aid == AID_F3)
        return show(Page::Menu);
    if (in.aid != AID_ENTER)
        return error(E_KEY);
    auto fields = screen_.fields();
    int choice = -1;
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].selection && !in.fields[i].empty() && trim(codec_.toUtf8(in.fields[i])) != "")
            choice = fields[i].id - F_CHOICE;
    if (choice < 0)
        for (auto& f : fields)
            if (f.selection && f.row == in.row)
                choice = f.id - F_CHOICE;
    switch (choice) {
    case 0: listPage_ = 0; return show(Page::List);
    case 1: return show(Page::Form);
    case 2: return show(Page::Wide);
    case 3: return show(Page::Menu);
    default: return error(E_OPTION);
    }
}

std::vector<OutMessage> Application::wide(const Inbound& in)
{
    if (in.aid == AID_F3 || in.aid == AID_F12)
        return show(Page::Menu);
    if (in.aid != AID_ENTER)
        return error(E_KEY);
    std::string c = field(in, F_COMMENT);
    if (!c.empty())
        lastComment_ = c;
    return show(Page::Wide);
}

std::vector<OutMessage> Application::systemMenu(const Inbound& in)
{
    std::string opt = in.aid == AID_ENTER ? field(in, F_OPTION) : "";
    if (in.aid == AID_ENTER && opt == "90")
        return signOff();
    if (in.aid != AID_F12 && !(in.aid == AID_ENTER && (opt == "1" || opt == "01")))
        return in.aid == AID_ENTER ? error(E_OPTION) : error(E_KEY);
    // Back to the interrupted screen: restored from the client's own image.
    page_ = savedPage_;
    screen_ = savedScreen_;
    errorCode_ = 0;
    if (savedImage_.empty())
        return show(page_);
    std::vector<OutMessage> out{screenMessage(restoreScreen(savedImage_, screen_.readKind()))};
    savedImage_.clear();
    return out;
}

OutMessage Application::graphics(uint8_t type, GraphicsScript script) const
{
    OutMessage m{type, std::nullopt, {}};
    m.exchange = [script = std::move(script), log = fetchLog_](Peer& peer) { return script.run(peer, log); };
    return m;
}

std::vector<OutMessage> Application::showObjects(Page page, const std::string& note, bool objects)
{
    std::vector<OutMessage> out = show(page, note);
    if (!objects)
        return out;
    // The objects read the screen, so it comes first; its read comes last, so the
    // keyboard is given back once every object is there.
    std::vector<uint8_t>& stream = *out.back().frame;
    std::vector<uint8_t> read(stream.end() - long(kReadCommandSize), stream.end());
    stream.resize(stream.size() - kReadCommandSize);
    ObjectPages pages(codec_, ifsFolder_ + "/" + kObjectFilesFolder);
    if (page == Page::Objects) {
        if (screenPicture_)
            out.push_back(graphics(hostlink::kTypeScreenPicture, pages.screenPicture(true)));
        out.push_back(graphics(hostlink::kTypeObjects, pages.objects()));
    } else {
        out.push_back(graphics(hostlink::kTypeObjects, pages.checks()));
    }
    out.push_back(screenMessage(std::move(read)));
    return out;
}

std::vector<OutMessage> Application::objects(const Inbound& in)
{
    ObjectPages pages(codec_, ifsFolder_ + "/" + kObjectFilesFolder);
    switch (in.aid) {
    case AID_F3:
    case AID_F12: {
        // Leaving the page: its objects and its picture go; the session picture stays.
        std::vector<OutMessage> out{graphics(hostlink::kTypeObjects, pages.clear())};
        if (screenPicture_)
            out.push_back(graphics(hostlink::kTypeScreenPicture, pages.screenPicture(false)));
        for (OutMessage& m : show(Page::Menu))
            out.push_back(std::move(m));
        return out;
    }
    case AID_ENTER:
    case AID_F5: return showObjects(Page::Objects, "Objets envoyés à nouveau.", true);
    case AID_F7: {
        sessionMode_ = (sessionMode_ + 1) % 3;
        static const char* const kModes[] = {"Image de session retirée.", "Image de session : sans image d'écran.",
                                             "Image de session : toujours."};
        std::vector<OutMessage> out{graphics(hostlink::kTypeSessionPicture, pages.sessionPicture(sessionMode_))};
        for (OutMessage& m : showObjects(Page::Objects, kModes[sessionMode_], false))
            out.push_back(std::move(m));
        return out;
    }
    case AID_F8: {
        screenPicture_ = !screenPicture_;
        std::vector<OutMessage> out{graphics(hostlink::kTypeScreenPicture, pages.screenPicture(screenPicture_))};
        for (OutMessage& m : showObjects(Page::Objects, screenPicture_ ? "Image d'écran remise." : "Image d'écran retirée.", false))
            out.push_back(std::move(m));
        return out;
    }
    case AID_F9: return showObjects(Page::ObjectChecks, {}, true);
    default: return error(E_KEY);
    }
}

std::vector<OutMessage> Application::objectChecks(const Inbound& in)
{
    switch (in.aid) {
    case AID_F3:
    case AID_F12: return showObjects(Page::Objects, {}, true);
    case AID_ENTER: return showObjects(Page::ObjectChecks, {}, true);
    default: return error(E_KEY);
    }
}

} // namespace demohost
