#include "calculator.h"

#include "messages.h"

#include "common/shell.h"

#include <cstdlib>

namespace zep::ui {

const std::vector<std::string>& calculatorNames()
{
    static const std::vector<std::string> names = {"gnome-calculator", "kcalc", "galculator", "xcalc"};
    return names;
}

std::vector<std::string> calculatorCommand(const char* override)
{
    if (override) {
        std::vector<std::string> words = splitCommandLine(override);
        if (!words.empty())
            return words;
    }
    std::string found = findOnPath(calculatorNames());
    if (found.empty())
        return {};
    return {found};
}

void startCalculator(QWidget* parent)
{
    std::vector<std::string> command = calculatorCommand(std::getenv("ZEP_CALCULATOR"));
    if (command.empty()) {
        inform(parent, QString::fromLatin1(kCaptionOh),
               QStringLiteral("Aucune calculatrice trouvée : installez gnome-calculator, kcalc, galculator ou "
                              "xcalc, ou nommez-en une dans la variable ZEP_CALCULATOR"));
        return;
    }
    if (!startDetached(command))
        inform(parent, QString::fromLatin1(kCaptionOh),
               QStringLiteral("La calculatrice %1 ne démarre pas").arg(QString::fromStdString(command.front())));
}

} // namespace zep::ui
