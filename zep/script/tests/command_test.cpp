// Script lines: what each command takes, and the French reason of every line
// that is not a command.

#include "zep/script/command.h"

#include <gtest/gtest.h>

namespace zep::script {
namespace {

using namespace std::chrono_literals;

struct Good {
    const char* line;
    Verb verb;
    std::string text = {};
    int row = 0, col = 0, length = 0;
    std::optional<std::chrono::milliseconds> timeout = std::nullopt;
};

TEST(ParseCommand, CommandsAndTheirArguments)
{
    const Good cases[] = {
        {"connect", Verb::Connect},
        {"  CONNECT  ", Verb::Connect},
        {"wait screen", Verb::WaitScreen},
        {"wait screen 2.5", Verb::WaitScreen, {}, 0, 0, 0, 2500ms},
        {"wait field 10", Verb::WaitField, {}, 0, 0, 0, 10s},
        {"wait text \"Menu principal\"", Verb::WaitText, "Menu principal"},
        {"wait text Fin 0.001", Verb::WaitText, "Fin", 0, 0, 0, 1ms},
        {"cursor 20 15", Verb::Cursor, {}, 20, 15},
        {"type \"a \\\"b\\\" c\\\\d\"", Verb::Type, "a \"b\" c\\d"},
        {"type 90", Verb::Type, "90"},
        {"type \"\"", Verb::Type, ""},
        {"type \"C:\\x\"", Verb::Type, "C:\\x"}, // other backslashes stay
        {"type \"Créé # ici\" # commentaire", Verb::Type, "Créé # ici"},
        {"field 3 \"DUPONT\"", Verb::FieldNumber, "DUPONT", 3},
        {"field 4 24 \"123\"", Verb::FieldAt, "123", 4, 24},
        {"field 4 24 \"\"", Verb::FieldAt, "", 4, 24},
        {"screen", Verb::Screen},
        {"screen JSON", Verb::ScreenJson},
        {"text 6 2 78", Verb::Text, {}, 6, 2, 78},
        {"status", Verb::Status},
        {"trace on \"/tmp/une trace.txt\"", Verb::TraceOn, "/tmp/une trace.txt"},
        {"trace off", Verb::TraceOff},
        {"disconnect\r", Verb::Disconnect},
        {"quit", Verb::Quit},
    };
    for (const Good& c : cases) {
        Parsed p = parseCommand(c.line);
        ASSERT_TRUE(p.command) << c.line << ": " << p.error;
        EXPECT_TRUE(p.error.empty()) << c.line;
        EXPECT_EQ(p.command->verb, c.verb) << c.line;
        EXPECT_EQ(p.command->text, c.text) << c.line;
        EXPECT_EQ(p.command->row, c.row) << c.line;
        EXPECT_EQ(p.command->col, c.col) << c.line;
        EXPECT_EQ(p.command->length, c.length) << c.line;
        EXPECT_EQ(p.command->timeout, c.timeout) << c.line;
    }
}

TEST(ParseCommand, KeysByName)
{
    struct Case {
        const char* line;
        const char* key; // the key's own name
        const char* option;
    };
    const Case cases[] = {
        {"key enter", "enter", ""},         {"key Enter", "enter", ""},       {"key f1", "f1", ""},
        {"key F24", "f24", ""},             {"key pagedown", "pagedown", ""}, {"key PageUp", "pageup", ""},
        {"key fieldexit", "fieldexit", ""}, {"key fieldminus", "fieldminus", ""}, {"key eraseeof", "eraseeof", ""},
        {"key sysreq", "sysreq", ""},       {"key sysreq 90", "sysreq", "90"}, {"key backtab", "backtab", ""},
        {"key reset", "reset", ""},         {"key backspace", "backspace", ""}, {"key WordLeft", "wordleft", ""},
    };
    for (const Case& c : cases) {
        Parsed p = parseCommand(c.line);
        ASSERT_TRUE(p.command) << c.line << ": " << p.error;
        EXPECT_EQ(keyName(p.command->key), c.key) << c.line;
        EXPECT_EQ(p.command->key.option, c.option) << c.line;
    }
}

TEST(ParseCommand, BlankLinesAndCommentsAreNothing)
{
    for (const char* line : {"", "   ", "\r", "# un commentaire", "   # indenté"}) {
        Parsed p = parseCommand(line);
        EXPECT_FALSE(p.command) << line;
        EXPECT_TRUE(p.error.empty()) << line;
    }
}

TEST(ParseCommand, RefusedLinesSayWhy)
{
    struct Case {
        std::string line;
        const char* error;
    };
    const Case cases[] = {
        {"bonjour", "Commande inconnue « bonjour »"},
        {"\"connect\"", "Commande attendue en début de ligne"},
        {"type \"sans fin", "Guillemet fermant manquant"},
        {"type \"a\"b", "Un blanc doit suivre le guillemet fermant"},
        {"connect maintenant", "Arguments incorrects pour connect : connect"},
        {"cursor 20", "Arguments incorrects pour cursor : cursor LIGNE COLONNE"},
        {"cursor 0 1", "Arguments incorrects pour cursor : cursor LIGNE COLONNE"},
        {"cursor 1 -2", "Arguments incorrects pour cursor : cursor LIGNE COLONNE"},
        {"cursor 99999 1", "Arguments incorrects pour cursor : cursor LIGNE COLONNE"},
        {"text 1 1", "Arguments incorrects pour text : text LIGNE COLONNE LONGUEUR"},
        {"type a b", "Arguments incorrects pour type : type \"TEXTE\""},
        {"field \"x\"", "Arguments incorrects pour field : field N \"TEXTE\" | field LIGNE COLONNE \"TEXTE\""},
        {"wait", "Arguments incorrects pour wait : wait screen [SECONDES] | wait text \"TEXTE\" [SECONDES] | wait "
                 "field [SECONDES]"},
        {"wait text \"\"", "Arguments incorrects pour wait : wait screen [SECONDES] | wait text \"TEXTE\" [SECONDES] | "
                           "wait field [SECONDES]"},
        {"wait screen 0", "Délai incorrect « 0 » : un nombre de secondes (0.5, 10...) jusqu'à 86400"},
        {"wait screen 1e3", "Délai incorrect « 1e3 » : un nombre de secondes (0.5, 10...) jusqu'à 86400"},
        {"wait field 86401", "Délai incorrect « 86401 » : un nombre de secondes (0.5, 10...) jusqu'à 86400"},
        {"key f25", "Touche inconnue « f25 »"},
        {"key f0", "Touche inconnue « f0 »"},
        {"key enter 1", "Arguments incorrects pour key : key NOM (enter, f1 à f24, pageup, pagedown, help, attn, "
                        "sysreq N, reset, tab, fieldexit, eraseeof...)"},
        {"key sysreq 123", "Option d'appel système incorrecte « 123 » : un ou deux chiffres"},
        {"key sysreq A", "Option d'appel système incorrecte « A » : un ou deux chiffres"},
        {"screen html", "Arguments incorrects pour screen : screen | screen json"},
        {"trace on", "Arguments incorrects pour trace : trace on FICHIER | trace off"},
        {"commande" + std::string(100, 'x'), "Commande inconnue « commandexxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx... »"},
        {"type \"" + std::string(kMaxLine, 'x') + "\"", "Ligne trop longue (plus de 65536 octets)"},
    };
    for (const Case& c : cases) {
        Parsed p = parseCommand(c.line);
        EXPECT_FALSE(p.command) << c.line;
        EXPECT_EQ(p.error, c.error) << c.line.substr(0, 60);
    }
}

} // namespace
} // namespace zep::script
