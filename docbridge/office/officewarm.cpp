// officewarm: has the office ready before the terminal asks it for a letter or a
// spreadsheet. The office is started when none listens on the pipe (as the
// document libraries would start it); then a hidden empty text document and
// spreadsheet are saved and loaded again as templates, so the modules and the
// file filters a real document needs are loaded and the first one opens at once.
// Nothing is shown; the office runs on.
//
// Exit status: 0 when the office is ready, 1 otherwise (the reason on standard error).

#include "docbridge/office/office.h"
#include "docbridge/office/unosession.h"

#include "common/paths.h"

#include <com/sun/star/frame/XStorable.hpp>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <unistd.h>

namespace {

using namespace zep::office;

// One kind of document through the whole road: made, saved, loaded as a template.
void warm(const UnoSession& session, const char* factory, const char* filter, const std::string& file)
{
    auto doc = newDocument(session, factory, true);
    guarded("Enregistrement", [&] {
        css::uno::Reference<css::frame::XStorable> storable(doc, css::uno::UNO_QUERY_THROW);
        storable->storeToURL(toOUString(fileUrl(file)),
                             properties({property("FilterName", css::uno::Any(toOUString(filter)))}));
    });
    closeQuietly(doc);
    closeQuietly(loadDocument(session, file, true, false, true));
}

} // namespace

int main()
{
    // An office that quits meanwhile must give a failure, not kill us on a dead pipe.
    std::signal(SIGPIPE, SIG_IGN);
    // The two files go in a folder of our own.
    std::string folder = zep::tempFolder() + "/zep_officewarm_XXXXXX";
    if (!::mkdtemp(folder.data())) {
        std::perror("officewarm");
        return 1;
    }
    int status = 0;
    try {
        UnoSession session = connectOrStart(settingsFromEnvironment());
        warm(session, kNewWriter, "writer8_template", folder + "/lettre.ott");
        warm(session, kNewCalc, "calc8_template", folder + "/classeur.ots");
    } catch (const OfficeError& e) {
        std::fprintf(stderr, "officewarm: %s\n", e.what());
        status = 1;
    } catch (...) {
        std::fprintf(stderr, "officewarm: the office refused the documents\n");
        status = 1;
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    disconnectAll();
    return status;
}
