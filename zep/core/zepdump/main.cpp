// zepdump: replays host screen messages through the terminal core and prints the
// resulting screen, for support engineers reproducing a user's session.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "common/text.h"
#include "zep/core/terminal/hosttable.h"
#include "zep/core/terminal/terminal.h"
#include "zep/core/terminal/trace.h"

namespace {

constexpr const char* kUsage =
    "Usage: zepdump [--ccsid N] [--after N] [--trace FILE]... [FILE]...\n"
    "\n"
    "Feeds host screen messages to the terminal core, in the order given, and prints\n"
    "the screen the session window would show.\n"
    "\n"
    "  FILE          one raw type-0 message body (a 5250 data stream or a saved-screen\n"
    "                image); a file holding a session trace (option \"log\") is read as\n"
    "                a trace\n"
    "  --trace FILE  a session trace file: every host message of type 00 in it\n"
    "  --ccsid N     host code page of the host-to-PC table, built with iconv (297 by\n"
    "                default; 37 accepted)\n"
    "  --after N     print the screen after the N-th message (1-based) instead of the last\n"
    "\n"
    "Output (UTF-8):\n"
    "  rows lines of cols characters: the screen, attribute cells, nulls and text under\n"
    "  a non-display attribute shown as blanks;\n"
    "  cursor <row> <col>\n"
    "  then one line per entry of the field table, in table order:\n"
    "  field <row> <col> len <length> attr <XX> ffw <XXXX> fcw <XXXX> mdt <0|1>\n"
    "  (row and col are the field's first character; XX hexadecimal).\n"
    "\n"
    "Exit status: 0 done, 1 an input file could not be read, 2 bad arguments.\n";

bool readFile(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool looksLikeTrace(const std::string& s)
{
    return !s.empty() && s[0] != '\x04' && s.find("Serveur=>Client ") != std::string::npos;
}

bool parseNumber(const char* s, long min, long max, long& out)
{
    char* end = nullptr;
    out = std::strtol(s, &end, 10);
    return end && *end == '\0' && end != s && out >= min && out <= max;
}

void printScreen(zep::core::Terminal& t)
{
    const auto& st = t.screen.state;
    for (int r = 1; r <= st.rows; ++r) {
        std::string line;
        for (int c = 1; c <= st.cols; ++c)
            line += char(t.shownChar(r, c));
        std::cout << zep::cp1252ToUtf8(line) << '\n';
    }
    std::cout << "cursor " << st.cursorRow << ' ' << st.cursorCol << '\n';
    char buf[128];
    for (const auto& f : t.screen.fields()) {
        std::snprintf(buf, sizeof buf, "field %u %u len %u attr %02X ffw %02X%02X fcw %02X%02X mdt %u\n",
                      unsigned(f.row), unsigned(f.col), unsigned(f.length), f.attribute, f.ffw1, f.ffw2,
                      f.fcw1, f.fcw2, unsigned(f.modified));
        std::cout << buf;
    }
}

} // namespace

int main(int argc, char** argv)
{
    long ccsid = 297, after = 0;
    std::vector<std::pair<std::string, bool>> inputs; // path, forced trace
    for (int k = 1; k < argc; ++k) {
        std::string a = argv[k];
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if ((a == "--ccsid" || a == "--after" || a == "--trace") && k + 1 >= argc) {
            std::cerr << "zepdump: " << a << " attend une valeur\n" << kUsage;
            return 2;
        }
        if (a == "--ccsid") {
            if (!parseNumber(argv[++k], 1, 65535, ccsid)) {
                std::cerr << "zepdump: code page invalide : " << argv[k] << '\n';
                return 2;
            }
        } else if (a == "--after") {
            if (!parseNumber(argv[++k], 1, 1000000, after)) {
                std::cerr << "zepdump: numéro de message invalide : " << argv[k] << '\n';
                return 2;
            }
        } else if (a == "--trace") {
            inputs.emplace_back(argv[++k], true);
        } else if (a.size() > 1 && a[0] == '-') {
            std::cerr << "zepdump: option inconnue : " << a << '\n' << kUsage;
            return 2;
        } else {
            inputs.emplace_back(a, false);
        }
    }
    if (inputs.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    auto table = zep::core::hostTableForCcsid(int(ccsid));
    if (!table) {
        std::cerr << "zepdump: code page " << ccsid << " inconnue de iconv\n";
        return 2;
    }

    std::vector<std::vector<uint8_t>> messages;
    for (const auto& [path, forced] : inputs) {
        std::string content;
        if (!readFile(path, content)) {
            std::cerr << "zepdump: impossible de lire " << path << '\n';
            return 1;
        }
        if (forced || looksLikeTrace(content)) {
            auto found = zep::core::hostMessagesFromTrace(content);
            messages.insert(messages.end(), found.begin(), found.end());
        } else {
            messages.emplace_back(content.begin(), content.end());
        }
    }
    if (after > 0 && std::size_t(after) > messages.size()) {
        std::cerr << "zepdump: " << messages.size() << " message(s) seulement\n";
        return 2;
    }

    zep::core::TerminalDisplay display;
    zep::core::TerminalTransport transport;
    zep::core::Terminal term(display, transport);
    term.setHostTable(*table);
    std::size_t count = after > 0 ? std::size_t(after) : messages.size();
    for (std::size_t k = 0; k < count; ++k)
        term.processScreenMessage(messages[k]);
    term.rebuildDisplay();
    printScreen(term);
    return 0;
}
