#pragma once
// UNO plumbing shared by the Writer and Calc sides: the local runtime, the
// connection to a listening office, text conversion and error translation.

#include "docbridge/office/office.h"
#include "docbridge/office/settings.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <rtl/ustring.hxx>

#include <string>
#include <sys/types.h>
#include <string_view>
#include <vector>

namespace zep::office {

namespace css = com::sun::star;

struct UnoSession {
    css::uno::Reference<css::uno::XComponentContext> context; // the office's
    css::uno::Reference<css::frame::XDesktop2> desktop;
};

// The office on settings' pipe, or nullptr references when none answers.
UnoSession tryConnect(const Settings& settings);
// Waits until the office started as pid (-1: by someone else) answers; throws
// OfficeError when the start fails or settings' time-out passes.
UnoSession waitForOffice(const Settings& settings, pid_t pid);
// As tryConnect, starting the office when none answers; throws OfficeError on failure.
UnoSession connectOrStart(const Settings& settings);

rtl::OUString toOUString(std::string_view utf8);
std::string toUtf8(const rtl::OUString& s);

css::beans::PropertyValue property(const char* name, const css::uno::Any& value);
css::uno::Sequence<css::beans::PropertyValue> properties(const std::vector<css::beans::PropertyValue>& list);

// Loads a file in a new frame (a relative path is taken from the current folder).
// Throws OfficeError naming the path when it is missing or cannot be loaded.
css::uno::Reference<css::lang::XComponent> loadDocument(const UnoSession& session, const std::string& path,
                                                        bool asTemplate, bool readOnly, bool hidden);
// A new empty document of a kind: kNewWriter or kNewCalc.
inline constexpr const char* kNewWriter = "private:factory/swriter";
inline constexpr const char* kNewCalc = "private:factory/scalc";
css::uno::Reference<css::lang::XComponent> newDocument(const UnoSession& session, const char* factoryUrl,
                                                       bool hidden);
// Shows or hides the window of a document's frame.
void setDocumentVisible(const css::uno::Reference<css::lang::XComponent>& doc, bool visible);
// Closes a document without asking; used to drop a document of the wrong kind.
void closeQuietly(const css::uno::Reference<css::lang::XComponent>& doc);

// Runs f, turning a UNO exception into OfficeError with context in front.
template <class F> auto guarded(const char* context, F&& f) -> decltype(f());
[[noreturn]] void throwOfficeError(const char* context, const rtl::OUString& message);

} // namespace zep::office

#include <com/sun/star/uno/Exception.hpp>

namespace zep::office {

template <class F> auto guarded(const char* context, F&& f) -> decltype(f())
{
    try {
        return f();
    } catch (const css::uno::Exception& e) {
        throwOfficeError(context, e.Message);
    }
}

} // namespace zep::office
