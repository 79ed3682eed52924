#include "common/qt/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace zep {

QString installQtTranslations()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return {};
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // English is Qt's own language and what an unset locale gives: the programs
    // speak French, so their dialogs do too unless the user asked for another language.
    QList<QLocale> wanted;
    for (const QString& name : QLocale::system().uiLanguages()) {
        QLocale l(name);
        if (l.language() != QLocale::English && l.language() != QLocale::C)
            wanted.append(l);
    }
    wanted.append(QLocale(QLocale::French, QLocale::France));
    for (const QLocale& l : wanted) {
        auto* tr = new QTranslator(app);
        if (tr->load(l, QStringLiteral("qt"), QStringLiteral("_"), dir) && !tr->isEmpty()) {
            app->installTranslator(tr);
            return tr->language();
        }
        delete tr;
    }
    return {};
}

} // namespace zep
