#include "startup.h"

#include "Ufsetup.h"

#include "common/paths.h"

#include <QApplication>
#include <QFile>
#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

namespace setup {

namespace {

const QString kResource = QStringLiteral(":/SCRIZIP");

bool failed(TempFolder& folder, const QString& caption, const QString& text)
{
    folder.remove();
    setupHooks().message(nullptr, caption, text);
    return false;
}

// A signal that ends the program closes the window, so the folder is removed.
int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    char c = 1;
    [[maybe_unused]] auto n = ::write(signalPipe[1], &c, 1);
}

void closeOnSignals(QWidget& window)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
        char c;
        [[maybe_unused]] auto n = ::read(signalPipe[0], &c, 1);
        window.close();
        if (!window.isVisible())
            QCoreApplication::quit();
    });
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int s : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(s, &sa, nullptr);
}

} // namespace

bool prepare(const QString& archivePath, TempFolder& folder, Prepared& out)
{
    QByteArray zip;
    if (archivePath.isEmpty()) {
        QFile resource(kResource);
        if (!resource.open(QIODevice::ReadOnly) || (zip = resource.readAll()).isEmpty())
            return failed(folder, kCaptionError,
                          QString::fromStdString(zep::programPath()).toUpper() + QStringLiteral("\n\nErreur : pas de données"));
    } else {
        QFile file(archivePath);
        if (!file.open(QIODevice::ReadOnly))
            return failed(folder, kStartCaption, QStringLiteral("Problème ouverture ") + archivePath);
        zip = file.readAll();
    }
    if (std::string e = folder.create(); !e.empty())
        return failed(folder, kStartCaption, QString::fromStdString(e));
    if (std::string e = unpackArchive(std::string_view(zip.constData(), std::size_t(zip.size())), folder.path());
        !e.empty())
        return failed(folder, kStartCaption, QString::fromStdString(e));
    if (std::string e = loadScript(folder.path(), out.script); !e.empty())
        return failed(folder, kStartCaption, QString::fromStdString(e));
    out.placeholder = carriesPlaceholder(folder.path());
    return true;
}

int runSetup(const QStringList& args)
{
    QString archive;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--archive") && i + 1 < args.size())
            archive = args[++i];
        else if (a.startsWith(QLatin1String("--archive=")))
            archive = a.mid(10);
        else {
            std::fprintf(stderr, "Usage : setup [--archive FICHIER.ZIP]\n");
            return 2;
        }
    }
    TempFolder folder;
    Prepared prepared;
    if (!prepare(archive, folder, prepared))
        return 1;
    Tfsetup window(std::move(prepared.script), folder, prepared.placeholder);
    closeOnSignals(window);
    window.show();
    return QApplication::exec();
}

} // namespace setup
