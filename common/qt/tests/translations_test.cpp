// Qt's own texts follow the user's language, French when it gives none.

#include "common/qt/translations.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

// Runs the helper in a child process with this environment (the locale is read once
// per process) and returns "<language>|<text of the Yes button>".
std::string inChild(const char* language, const char* lang)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return "pipe";
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        ::unsetenv("LC_ALL");
        ::unsetenv("LC_MESSAGES");
        language ? ::setenv("LANGUAGE", language, 1) : ::unsetenv("LANGUAGE");
        lang ? ::setenv("LANG", lang, 1) : ::unsetenv("LANG");
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        int argc = 1;
        char name[] = "translations_test";
        char* argv[] = {name, nullptr};
        QApplication app(argc, argv);
        QString got = zep::installQtTranslations();
        QDialogButtonBox box(QDialogButtonBox::Yes | QDialogButtonBox::No);
        std::string out = (got + "|" + box.button(QDialogButtonBox::Yes)->text()).toStdString();
        (void)!::write(fds[1], out.data(), out.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string out;
    char buf[256];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        out.append(buf, std::size_t(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return out;
}

TEST(QtTranslations, UserLanguageElseFrench)
{
    struct Case {
        const char* language;
        const char* lang;
        const char* expected;
    };
    const Case cases[] = {
        {nullptr, nullptr, "fr|&Oui"},
        {nullptr, "C.UTF-8", "fr|&Oui"},
        {nullptr, "en_US.UTF-8", "fr|&Oui"},
        {nullptr, "fr_CA.UTF-8", "fr|&Oui"},
        {"de:fr", "de_DE.UTF-8", "de|&Ja"},
        {nullptr, "xx_YY.UTF-8", "fr|&Oui"}, // a language Qt has no texts for
    };
    for (const Case& c : cases)
        EXPECT_EQ(inChild(c.language, c.lang), c.expected) << (c.language ? c.language : "-") << " "
                                                           << (c.lang ? c.lang : "-");
}

} // namespace
