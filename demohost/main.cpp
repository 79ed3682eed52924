// demohost: the project's own host-side server, for the demo and the tests.

#include "demohost/server.h"
#include "demohost/users.h"

#include "common/paths.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

const char* const kHelp = R"(Usage : demohost [options]

Serveur hôte de démonstration de Zep : ouverture de session (terminal et
bibliothèque), application 5250 de démonstration, extraction SQL depuis une
base SQLite, transferts de fichiers IFS et de fichiers de sauvegarde,
chargement de tables.

Options :
  --bind ADRESSE        adresse d'écoute (défaut 127.0.0.1) ; une adresse autre
                        que 127.x.x.x demande aussi --allow-remote
  --allow-remote        accepte d'écouter sur une adresse du réseau
  --port N              port d'écoute (défaut 4000 ; 0 : port libre, affiché)
  --data DOSSIER        dossier de données : base demo.sqlite, dossiers ifs/ et
                        qsys.lib/, fichier users (défaut ./demohost-data) ;
                        les fichiers des objets graphiques vont dans
                        ifs/zep/objets/ au premier démarrage
  --users FICHIER       fichier des utilisateurs (défaut DOSSIER/users)
  --no-scramble         trames en clair après l'ouverture de session
                        (les mots de passe restent brouillés)
  --ccsid 297|37        code page EBCDIC de l'hôte (défaut 297, français)
  --tls CERTIFICAT CLE  TLS sous chaque connexion, avec ce certificat (PEM,
                        suivi de sa chaîne) et sa clé ; l'empreinte SHA-256 à
                        donner aux clients (clé empreinte) est affichée
  --trace FICHIER       trace de chaque trame reçue et envoyée, et des erreurs
                        des clients (mots de passe masqués)
  --updates DOSSIER     propose aux terminaux la liste de mise à jour des
                        fichiers du dossier (chemins relatifs, par exemple
                        zep ou interne/web.gif) ; les connexions de la
                        bibliothèque attendent alors 1 s de plus
  --password-file FICHIER
                        fichier dont la première ligne est le mot de passe de
                        l'utilisateur DEMO créé au premier démarrage (« - » :
                        l'entrée standard) ; sans lui, le mot de passe est tiré
                        au hasard et affiché une fois
  --add-user NOM        ajoute ou remplace un utilisateur ; le mot de passe est
                        lu sur l'entrée standard, puis le programme s'arrête
  --help                cette aide

Les mots de passe sont conservés hachés (Argon2id de libsodium). Un mot de
passe n'est jamais passé sur la ligne de commande, que ps montre à tous.

Limites : 256 connexions, 32 par adresse, 30 s pour ouvrir une session,
60 s par requête SQL ; les mauvais mots de passe ralentissent les essais
suivants de la même adresse et du même utilisateur.
)";

volatile std::sig_atomic_t stopRequested = 0;
void onSignal(int) { stopRequested = 1; }

// The first line of a file, or of standard input for "-", without its end of line.
bool readFirstLine(const std::string& path, std::string& out)
{
    std::FILE* f = path == "-" ? stdin : std::fopen(path.c_str(), "r");
    if (!f)
        return false;
    char buf[256];
    bool ok = std::fgets(buf, sizeof buf, f) != nullptr;
    if (f != stdin)
        std::fclose(f);
    out = ok ? buf : "";
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return ok;
}

bool takeValue(int& i, int argc, char** argv, std::string& out)
{
    if (i + 1 >= argc) {
        std::fprintf(stderr, "demohost : valeur manquante après %s\n", argv[i]);
        return false;
    }
    out = argv[++i];
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    demohost::Options opt;
    opt.port = 4000;
    opt.dataFolder = "demohost-data";
    // Built beside the program: the pictures, the letter template and the notice
    // of the graphical pages.
    opt.demoFiles = zep::programFolder() + "/demofiles";
    std::string password, addUser;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i], v;
        if (a == "--help" || a == "-h") {
            std::fputs(kHelp, stdout);
            return 0;
        } else if (a == "--no-scramble") {
            opt.scramble = false;
        } else if (a == "--allow-remote") {
            opt.allowRemote = true;
        } else if (a == "--bind" && takeValue(i, argc, argv, v)) {
            opt.bind = v;
        } else if (a == "--port" && takeValue(i, argc, argv, v)) {
            opt.port = std::atoi(v.c_str());
        } else if (a == "--data" && takeValue(i, argc, argv, v)) {
            opt.dataFolder = v;
        } else if (a == "--users" && takeValue(i, argc, argv, v)) {
            opt.userFile = v;
        } else if (a == "--ccsid" && takeValue(i, argc, argv, v)) {
            opt.ccsid = std::atoi(v.c_str());
            if (opt.ccsid != 297 && opt.ccsid != 37) {
                std::fprintf(stderr, "demohost : code page %s non prévu (297 ou 37)\n", v.c_str());
                return 2;
            }
        } else if (a == "--tls") {
            if (i + 2 >= argc) {
                std::fprintf(stderr, "demohost : --tls attend le certificat puis sa clé\n");
                return 2;
            }
            opt.tlsCertificate = argv[++i];
            opt.tlsKey = argv[++i];
        } else if (a == "--trace" && takeValue(i, argc, argv, v)) {
            opt.tracePath = v;
        } else if (a == "--updates" && takeValue(i, argc, argv, v)) {
            opt.updateFolder = v;
        } else if (a == "--password-file" && takeValue(i, argc, argv, v)) {
            if (!readFirstLine(v, password) || password.empty()) {
                std::fprintf(stderr, "demohost : mot de passe illisible dans %s\n", v.c_str());
                return 2;
            }
        } else if (a == "--password") {
            std::fprintf(stderr, "demohost : --password n'est plus accepté (la ligne de commande est visible de "
                                 "tous) : utilisez --password-file FICHIER, ou --password-file - pour l'entrée "
                                 "standard\n");
            return 2;
        } else if (a == "--add-user" && takeValue(i, argc, argv, v)) {
            addUser = v;
        } else {
            std::fprintf(stderr, "demohost : option inconnue %s (voir --help)\n", a.c_str());
            return 2;
        }
    }
    std::string userFile = opt.userFile.empty() ? opt.dataFolder + "/users" : opt.userFile;
    demohost::UserFile users(userFile);
    std::string error;
    if (!addUser.empty()) {
        std::string pw;
        readFirstLine("-", pw);
        if (!users.add(addUser, pw, &error)) {
            std::fprintf(stderr, "demohost : %s\n", error.c_str());
            return 1;
        }
        return 0;
    }

    demohost::Server server(opt);
    if (!server.start(&error)) {
        std::fprintf(stderr, "demohost : %s\n", error.c_str());
        return 1;
    }
    if (users.empty()) {
        bool generated = password.empty();
        if (generated)
            password = demohost::generatePassword();
        if (!users.add("DEMO", password, &error)) {
            std::fprintf(stderr, "demohost : %s\n", error.c_str());
            return 1;
        }
        if (generated)
            std::printf("Utilisateur DEMO créé, mot de passe : %s (affiché cette seule fois)\n", password.c_str());
        else
            std::printf("Utilisateur DEMO créé.\n");
    }
    std::printf("demohost écoute sur %s:%d (données : %s)\n", opt.bind.c_str(), server.port(), opt.dataFolder.c_str());
    if (std::string fp = server.tlsFingerprint(); !fp.empty())
        std::printf("TLS, empreinte SHA-256 du certificat : %s\n", fp.c_str());
    std::fflush(stdout);

    struct sigaction sa{};
    sa.sa_handler = onSignal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    while (!stopRequested)
        ::pause();
    server.stop();
    return 0;
}
