#include "docbridge/office/unosession.h"

#include "docbridge/office/officeprocess.h"

#include <com/sun/star/bridge/BridgeFactory.hpp>
#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/bridge/XBridge.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/awt/XWindow.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XModifiable.hpp>
#include <cppuhelper/bootstrap.hxx>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <thread>

namespace zep::office {

namespace {

using css::uno::Reference;
using css::uno::UNO_QUERY;

constexpr auto kFirstRetry = std::chrono::milliseconds(50);
constexpr auto kMaxRetry = std::chrono::milliseconds(250);

// The local UNO runtime, made once for the process and never freed: tearing it
// down among the static destructors at exit is not safe.
Reference<css::uno::XComponentContext> localContext()
{
    static auto* context = new Reference<css::uno::XComponentContext>([] {
        // The runtime finds its own libraries through this file; without it the
        // desktop service crashes the client.
        setenv("URE_BOOTSTRAP", "vnd.sun.star.pathname:" ZEP_OFFICE_PROGRAM_DIR "/fundamentalrc", 0);
        return guarded("Initialisation de UNO", [] { return cppu::defaultBootstrap_InitialComponentContext(); });
    }());
    return *context;
}

} // namespace

rtl::OUString toOUString(std::string_view utf8)
{
    return rtl::OUString(utf8.data(), static_cast<sal_Int32>(utf8.size()), RTL_TEXTENCODING_UTF8);
}

std::string toUtf8(const rtl::OUString& s)
{
    rtl::OString o = rtl::OUStringToOString(s, RTL_TEXTENCODING_UTF8);
    return std::string(o.getStr(), static_cast<size_t>(o.getLength()));
}

void throwOfficeError(const char* context, const rtl::OUString& message)
{
    std::string text = context;
    if (!message.isEmpty())
        text += " : " + toUtf8(message);
    throw OfficeError(text);
}

css::beans::PropertyValue property(const char* name, const css::uno::Any& value)
{
    css::beans::PropertyValue p;
    p.Name = rtl::OUString::createFromAscii(name);
    p.Value = value;
    return p;
}

css::uno::Sequence<css::beans::PropertyValue> properties(const std::vector<css::beans::PropertyValue>& list)
{
    return css::uno::Sequence<css::beans::PropertyValue>(list.data(), static_cast<sal_Int32>(list.size()));
}

UnoSession tryConnect(const Settings& settings)
{
    Reference<css::uno::XComponentContext> local = localContext();
    return guarded("Connexion à LibreOffice", [&] {
        UnoSession s;
        try {
            Reference<css::bridge::XUnoUrlResolver> resolver = css::bridge::UnoUrlResolver::create(local);
            Reference<css::uno::XInterface> remote = resolver->resolve(toOUString(connectionUrl(settings)));
            s.context.set(remote, UNO_QUERY);
        } catch (const css::connection::NoConnectException&) {
            return s;
        }
        if (s.context.is())
            s.desktop = css::frame::Desktop::create(s.context);
        return s;
    });
}

void disconnectAll() noexcept
{
    try {
        Reference<css::bridge::XBridgeFactory2> factory = css::bridge::BridgeFactory::create(localContext());
        for (const Reference<css::bridge::XBridge>& bridge : factory->getExistingBridges()) {
            Reference<css::lang::XComponent> c(bridge, UNO_QUERY);
            if (c.is())
                c->dispose();
        }
    } catch (...) {
    }
}

UnoSession waitForOffice(const Settings& settings, pid_t pid)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(settings.startTimeoutMs);
    auto wait = kFirstRetry;
    bool launcherDone = pid <= 0;
    for (;;) {
        if (UnoSession s = tryConnect(settings); s.desktop.is())
            return s;
        int status = 0;
        // A launcher that ends at once handed its request to an office already
        // running on the profile; one that fails means no office will come.
        if (!launcherDone && processEnded(pid, &status)) {
            launcherDone = true;
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                throw OfficeError("LibreOffice n'a pas pu démarrer (" + settings.program + ")");
        }
        if (std::chrono::steady_clock::now() >= deadline)
            throw OfficeError("LibreOffice ne répond pas sur le canal " + settings.pipeName);
        std::this_thread::sleep_for(wait);
        wait = std::min(wait * 2, kMaxRetry);
    }
}

UnoSession connectOrStart(const Settings& settings)
{
    if (UnoSession s = tryConnect(settings); s.desktop.is())
        return s;
    pid_t pid = startOfficeProcess(settings);
    if (pid < 0)
        throw OfficeError("Impossible de lancer LibreOffice (" + settings.program + ")");
    return waitForOffice(settings, pid);
}

namespace {

Reference<css::lang::XComponent> loadUrl(const UnoSession& session, const std::string& url, const std::string& what,
                                         std::vector<css::beans::PropertyValue> props)
{
    Reference<css::frame::XComponentLoader> loader(session.desktop, UNO_QUERY);
    Reference<css::lang::XComponent> doc = guarded(("Ouverture de " + what).c_str(), [&] {
        return loader->loadComponentFromURL(toOUString(url), "_blank", 0, properties(props));
    });
    if (!doc.is())
        throw OfficeError("Impossible d'ouvrir " + what);
    return doc;
}

} // namespace

css::uno::Reference<css::lang::XComponent> loadDocument(const UnoSession& session, const std::string& path,
                                                        bool asTemplate, bool readOnly, bool hidden)
{
    // Only files: a text from a document never names another kind of URL.
    std::error_code ec;
    std::filesystem::path abs = std::filesystem::absolute(path, ec);
    if (path.empty() || ec || !std::filesystem::is_regular_file(abs, ec))
        throw OfficeError("Fichier introuvable : " + path);
    std::vector<css::beans::PropertyValue> props{
        property("Hidden", css::uno::Any(hidden)),
        // Macros of a file from elsewhere run only as the user's macro security allows.
        property("MacroExecutionMode", css::uno::Any(css::document::MacroExecMode::USE_CONFIG)),
    };
    if (asTemplate)
        props.push_back(property("AsTemplate", css::uno::Any(true)));
    if (readOnly)
        props.push_back(property("ReadOnly", css::uno::Any(true)));
    return loadUrl(session, fileUrl(abs.string()), path, props);
}

css::uno::Reference<css::lang::XComponent> newDocument(const UnoSession& session, const char* factoryUrl,
                                                       bool hidden)
{
    return loadUrl(session, factoryUrl, factoryUrl, {property("Hidden", css::uno::Any(hidden))});
}

void setDocumentVisible(const css::uno::Reference<css::lang::XComponent>& doc, bool visible)
{
    guarded("Affichage du document", [&] {
        Reference<css::frame::XModel> model(doc, UNO_QUERY);
        if (!model.is() || !model->getCurrentController().is())
            return;
        Reference<css::frame::XFrame> frame = model->getCurrentController()->getFrame();
        if (frame.is() && frame->getContainerWindow().is())
            frame->getContainerWindow()->setVisible(visible);
    });
}

void closeQuietly(const css::uno::Reference<css::lang::XComponent>& doc)
{
    try {
        Reference<css::util::XModifiable> mod(doc, UNO_QUERY);
        if (mod.is())
            mod->setModified(false);
        Reference<css::util::XCloseable> closeable(doc, UNO_QUERY);
        if (closeable.is())
            closeable->close(true);
        else if (doc.is())
            doc->dispose();
    } catch (const css::uno::Exception&) {
    }
}

} // namespace zep::office
