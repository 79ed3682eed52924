#include "testkit.h"

#include "docbridge/office/officeprocess.h"

#include <com/sun/star/awt/XWindow2.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/table/CellContentType.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/text/XDependentTextField.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextFieldsSupplier.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XModifiable.hpp>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace zep::office::testkit {

using css::uno::Any;
using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

namespace {

void storeAs(const Component& doc, const std::string& path, const char* filter)
{
    std::vector<css::beans::PropertyValue> props{
        property("FilterName", Any(rtl::OUString::createFromAscii(filter))),
        property("Overwrite", Any(true)),
    };
    Reference<css::frame::XStorable>(doc, UNO_QUERY_THROW)->storeToURL(toOUString(fileUrl(path)),
                                                                       properties(props));
}

} // namespace

PrivateOffice::PrivateOffice(const std::string& tag)
{
    // An office that ends while the bridge still writes must not end the test.
    std::signal(SIGPIPE, SIG_IGN);
    std::string base = (std::filesystem::temp_directory_path() / ("zep-" + tag + "-XXXXXX")).string();
    if (!mkdtemp(base.data()))
        throw std::runtime_error("mkdtemp failed");
    root_ = base;
    folder_ = root_ + "/files";
    std::filesystem::create_directories(folder_);
    settings_.pipeName = "zep_test_" + tag + "_" + std::to_string(getpid());
    settings_.profileDir = root_ + "/profile";
    settings_.headless = true;
    setenv("ZEP_OFFICE_PIPE", settings_.pipeName.c_str(), 1);
    setenv("ZEP_OFFICE_PROFILE", settings_.profileDir.c_str(), 1);
    setenv("ZEP_OFFICE_HEADLESS", "1", 1);
    // The office turns file URLs into names with its locale's encoding: make it UTF-8
    // (and "." the decimal separator the libraries see).
    setenv("LC_ALL", "C.UTF-8", 1);
    pid_ = startOfficeProcess(settings_);
    if (pid_ < 0)
        throw std::runtime_error("soffice did not start");
    session_ = waitForOffice(settings_, pid_);
}

PrivateOffice::~PrivateOffice()
{
    session_ = UnoSession{};
    stopOffice(settings_, pid_);
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

void PrivateOffice::reconnect()
{
    session_ = waitForOffice(settings_, -1);
}

std::vector<Component> PrivateOffice::documents()
{
    std::vector<Component> docs;
    Reference<css::container::XEnumeration> e = session_.desktop->getComponents()->createEnumeration();
    while (e->hasMoreElements())
        docs.emplace_back(e->nextElement(), UNO_QUERY);
    return docs;
}

Component PrivateOffice::newDocument(const std::vector<Component>& before)
{
    Component found;
    for (const Component& d : documents()) {
        bool old = false;
        for (const Component& b : before)
            old = old || b == d;
        if (old)
            continue;
        if (found.is())
            return {};
        found = d;
    }
    return found;
}

void PrivateOffice::closeAll()
{
    for (const Component& d : documents())
        closeQuietly(d);
}

Component PrivateOffice::load(const std::string& path)
{
    return loadDocument(session_, path, false, false, true);
}

void PrivateOffice::makeWriterFile(const std::string& path,
                                   const std::vector<std::pair<std::string, std::string>>& fields, const char* filter)
{
    Component doc = zep::office::newDocument(session_, kNewWriter, true);
    Reference<css::lang::XMultiServiceFactory> factory(doc, UNO_QUERY_THROW);
    Reference<css::text::XText> text = Reference<css::text::XTextDocument>(doc, UNO_QUERY_THROW)->getText();
    for (const auto& [name, content] : fields) {
        Reference<css::beans::XPropertySet> master(
            factory->createInstance("com.sun.star.text.fieldmaster.User"), UNO_QUERY_THROW);
        master->setPropertyValue("Name", Any(toOUString(name)));
        master->setPropertyValue("Content", Any(toOUString(content)));
        Reference<css::text::XDependentTextField> field(
            factory->createInstance("com.sun.star.text.textfield.User"), UNO_QUERY_THROW);
        field->attachTextFieldMaster(master);
        text->insertString(text->getEnd(), toOUString("[" + name + "="), false);
        text->insertTextContent(text->getEnd(), Reference<css::text::XTextContent>(field, UNO_QUERY_THROW), false);
        text->insertString(text->getEnd(), "]", false);
    }
    storeAs(doc, path, filter);
    closeQuietly(doc);
}

void PrivateOffice::makeCalcTemplate(const std::string& path, const std::vector<std::string>& sheets,
                                     const char* filter)
{
    Component doc = zep::office::newDocument(session_, kNewCalc, true);
    Reference<css::sheet::XSpreadsheets> all = Reference<css::sheet::XSpreadsheetDocument>(doc, UNO_QUERY_THROW)
                                                   ->getSheets();
    Reference<css::container::XIndexAccess> index(all, UNO_QUERY_THROW);
    std::string first = toUtf8(Reference<css::container::XNamed>(index->getByIndex(0), UNO_QUERY_THROW)->getName());
    for (size_t i = 0; i < sheets.size(); ++i)
        all->insertNewByName(toOUString(sheets[i]), static_cast<sal_Int16>(i + 1));
    all->removeByName(toOUString(first));
    storeAs(doc, path, filter);
    closeQuietly(doc);
}

std::map<std::string, std::string> userFields(const Component& doc)
{
    std::map<std::string, std::string> out;
    Reference<css::container::XNameAccess> masters =
        Reference<css::text::XTextFieldsSupplier>(doc, UNO_QUERY_THROW)->getTextFieldMasters();
    for (const rtl::OUString& n : masters->getElementNames()) {
        if (!n.startsWith("com.sun.star.text.fieldmaster.User."))
            continue;
        Reference<css::beans::XPropertySet> m(masters->getByName(n), UNO_QUERY_THROW);
        out[toUtf8(m->getPropertyValue("Name").get<rtl::OUString>())] =
            toUtf8(m->getPropertyValue("Content").get<rtl::OUString>());
    }
    return out;
}

std::string bodyText(const Component& doc)
{
    return toUtf8(Reference<css::text::XTextDocument>(doc, UNO_QUERY_THROW)->getText()->getString());
}

bool isModified(const Component& doc)
{
    return Reference<css::util::XModifiable>(doc, UNO_QUERY_THROW)->isModified();
}

bool isVisible(const Component& doc)
{
    Reference<css::frame::XModel> model(doc, UNO_QUERY_THROW);
    Reference<css::awt::XWindow2> window(model->getCurrentController()->getFrame()->getContainerWindow(),
                                         UNO_QUERY_THROW);
    return window->isVisible();
}

std::string documentUrl(const Component& doc)
{
    return toUtf8(Reference<css::frame::XStorable>(doc, UNO_QUERY_THROW)->getLocation());
}

Cell cell(const Component& doc, int sheet, int row, int column)
{
    Reference<css::container::XIndexAccess> sheets(
        Reference<css::sheet::XSpreadsheetDocument>(doc, UNO_QUERY_THROW)->getSheets(), UNO_QUERY_THROW);
    Reference<css::sheet::XSpreadsheet> s(sheets->getByIndex(sheet), UNO_QUERY_THROW);
    Reference<css::table::XCell> c = s->getCellByPosition(column - 1, row - 1);
    Cell out;
    css::table::CellContentType type = c->getType();
    out.empty = type == css::table::CellContentType_EMPTY;
    out.number = type == css::table::CellContentType_VALUE;
    out.value = c->getValue();
    out.text = toUtf8(Reference<css::text::XText>(c, UNO_QUERY_THROW)->getString());
    return out;
}

std::vector<std::string> sheetNames(const Component& doc)
{
    std::vector<std::string> out;
    for (const rtl::OUString& n :
         Reference<css::sheet::XSpreadsheetDocument>(doc, UNO_QUERY_THROW)->getSheets()->getElementNames())
        out.push_back(toUtf8(n));
    return out;
}

} // namespace zep::office::testkit
