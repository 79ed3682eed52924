#include "consent.h"

#include "common/text.h"

namespace hostlink {

namespace {

bool isCommands(const ConsentRequest& r) { return r.key == kConsentCommands; }

std::string hostName(const ConsentRequest& r) { return r.host + " (port " + r.port + ")"; }

// What the user writes in tls.ini to change the answer.
std::string howToChange(const ConsentRequest& r, const std::string& value)
{
    return r.key + "=" + value + " dans la section [" + r.host + ":" + r.port + "] de "
           + zep::utf8ToCp1252(hostSettingsPath());
}

std::string refusedNotice(const ConsentRequest& r, bool saidNo)
{
    std::string what = isCommands(r) ? "L'h\xF4te " + hostName(r)
                                           + " a demand\xE9 d'ex\xE9" "cuter une commande ou d'ouvrir un fichier sur ce "
                                             "poste : refus\xE9"
                                     : "L'h\xF4te " + hostName(r) + " propose une mise \xE0 jour du programme : refus\xE9" "e";
    if (saidNo)
        return what + " (" + howToChange(r, "N") + ").";
    return what + ". Pour l'autoriser : " + howToChange(r, "O") + ".";
}

} // namespace

Consent readConsent(const zep::IniDocument& settings, const std::string& host, const std::string& port,
                    const std::string& key, const Resolver& resolve)
{
    Consent c = Consent::Unasked;
    for (const std::string& section : hostSections(settings, host, port, resolve)) {
        if (!settings.has(section, key))
            continue;
        if (zep::upperCp1252(zep::trim(settings.value(section, key))) != "O")
            return Consent::Refused;
        c = Consent::Granted;
    }
    return c;
}

Consent readConsent(const ConsentRequest& r)
{
    zep::IniDocument settings;
    std::string error;
    if (!loadHostSettings(settings, error))
        return Consent::Refused;
    return readConsent(settings, r.host, r.port, r.key);
}

std::string consentQuestion(const ConsentRequest& r)
{
    std::string text = isCommands(r) ? "L'h\xF4te " + hostName(r) + " demande \xE0 ex\xE9" "cuter des commandes sur ce poste."
                                     : "L'h\xF4te " + hostName(r) + " propose de mettre \xE0 jour le programme.";
    text += r.tls ? "\n\nLa liaison est chiffr\xE9" "e et l'h\xF4te v\xE9rifi\xE9 (TLS)."
                  : "\n\nLa liaison n'est pas chiffr\xE9" "e : toute personne sur le r\xE9seau peut la lire, et se faire "
                    "passer pour cet h\xF4te.";
    text += isCommands(r) ? "\n\nSi vous l'autorisez, cet h\xF4te pourra lancer des programmes et des commandes avec vos "
                            "droits, et ouvrir les fichiers qu'il envoie."
                          : "\n\nSi vous l'autorisez, cet h\xF4te pourra remplacer les programmes de "
                                + zep::utf8ToCp1252(r.programFolder) + " : ce qu'il envoie sera ex\xE9" "cut\xE9 ensuite.";
    text += "\n\nAutoriser cet h\xF4te ? (r\xE9ponse enregistr\xE9" "e dans " + zep::utf8ToCp1252(hostSettingsPath()) + ")";
    return text;
}

ConsentDecision decideConsent(const ConsentRequest& r, bool profileAsks, const ConsentAsker& ask)
{
    ConsentDecision d;
    zep::IniDocument settings;
    if (!loadHostSettings(settings, d.notice))
        return d;
    switch (readConsent(settings, r.host, r.port, r.key)) {
    case Consent::Granted:
        d.granted = true;
        return d;
    case Consent::Refused:
        d.notice = refusedNotice(r, true);
        return d;
    case Consent::Unasked:
        break;
    }
    if (!profileAsks || !ask) {
        d.notice = refusedNotice(r, false);
        return d;
    }
    d.granted = ask(consentQuestion(r));
    std::string error;
    if (!writeHostSetting(r.host, r.port, r.key, d.granted ? "O" : "N", error))
        d.notice = error; // the answer holds for this time only
    return d;
}

} // namespace hostlink
