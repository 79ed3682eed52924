#include "caption.h"

#include "common/text.h"

namespace zep::ui {

QString sessionCaption(const hostlink::TerminalSession& s)
{
    auto pc = [](const std::string& t) { return QString::fromStdString(cp1252ToUtf8(t)); };
    QString title = pc(s.titleLabel) + QStringLiteral(" Connecté à ") + pc(s.hostText) + " (" + pc(s.dotted)
                    + ") port " + pc(s.portText);
    // Scrambling hides nothing from whoever reads the line: only TLS is called encrypted.
    if (s.tls)
        title += QStringLiteral(" Chiffré (TLS)");
    else if (s.link.brouillage == 1)
        title += QStringLiteral(" Brouillé (non chiffré)");
    title += "   " + pc(s.deviceName);
    while (title.endsWith(QLatin1Char(' ')))
        title.chop(1);
    return title;
}

} // namespace zep::ui
