// Word's application and document on LibreOffice Writer. Document variables are
// Writer user fields: the masters com.sun.star.text.fieldmaster.User.<name>.

#include "docbridge/office/unosession.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/frame/DispatchHelper.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XDispatchProvider.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/text/XTextFieldsSupplier.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XModifiable.hpp>
#include <com/sun/star/util/XRefreshable.hpp>
#include <com/sun/star/view/XPrintable.hpp>

#include <cppuhelper/weakref.hxx>

#include <vector>

namespace zep::office {

namespace {

using css::uno::Any;
using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

constexpr std::string_view kUserMasterPrefix = "com.sun.star.text.fieldmaster.User.";
constexpr const char* kUserMasterService = "com.sun.star.text.fieldmaster.User";

// Runs a dispatch command (".uno:Save") on the document's frame, as its menu would.
void dispatch(const UnoSession& session, const Reference<css::lang::XComponent>& doc, const char* command)
{
    Reference<css::frame::XModel> model(doc, UNO_QUERY_THROW);
    Reference<css::frame::XDispatchProvider> frame(model->getCurrentController()->getFrame(), UNO_QUERY_THROW);
    Reference<css::frame::XDispatchHelper> helper = css::frame::DispatchHelper::create(session.context);
    helper->executeDispatch(frame, rtl::OUString::createFromAscii(command), "", 0, {});
}

class UnoDocument : public Document {
public:
    UnoDocument(UnoSession session, Reference<css::lang::XComponent> doc)
        : session_(std::move(session)), doc_(std::move(doc))
    {
    }

    int variableCount() override
    {
        return static_cast<int>(userMasters().size());
    }

    std::string variableName(int item) override
    {
        return guarded("Lecture d'une variable", [&] {
            return toUtf8(master(item)->getPropertyValue("Name").get<rtl::OUString>());
        });
    }

    std::string variableValue(int item) override
    {
        return guarded("Lecture d'une variable", [&] {
            return toUtf8(master(item)->getPropertyValue("Content").get<rtl::OUString>());
        });
    }

    void setVariableValue(int item, std::string_view value) override
    {
        guarded("Affectation d'une variable", [&] { setContent(master(item), value); });
    }

    void addVariable(std::string_view name, std::string_view value) override
    {
        if (name.empty())
            throw OfficeError("Nom de variable vide");
        guarded("Ajout de la variable", [&] {
            Reference<css::lang::XMultiServiceFactory> factory(live(), UNO_QUERY_THROW);
            Reference<css::beans::XPropertySet> m(
                factory->createInstance(rtl::OUString::createFromAscii(kUserMasterService)), UNO_QUERY_THROW);
            // Naming the master is what attaches it to the document.
            mastersRead_ = false;
            m->setPropertyValue("Name", Any(toOUString(name)));
            setContent(m, value);
        });
    }

    void updateFields() override
    {
        guarded("Mise à jour des champs", [&] {
            Reference<css::text::XTextFieldsSupplier> fields(live(), UNO_QUERY_THROW);
            Reference<css::util::XRefreshable>(fields->getTextFields(), UNO_QUERY_THROW)->refresh();
        });
    }

    void printOut() override
    {
        guarded("Impression du document", [&] {
            Reference<css::view::XPrintable> printable(live(), UNO_QUERY_THROW);
            // Wait, so that a close right after does not cut the job short.
            std::vector<css::beans::PropertyValue> opts{property("Wait", Any(true))};
            printable->print(properties(opts));
        });
    }

    void save() override
    {
        guarded("Enregistrement du document", [&] {
            Reference<css::frame::XStorable> storable(live(), UNO_QUERY_THROW);
            if (storable->hasLocation() && !storable->isReadonly()) {
                storable->store();
                return;
            }
            // No file of its own yet: the office asks the user where, as Word does.
            dispatch(session_, doc_, ".uno:SaveAs");
            if (!storable->hasLocation() || isModified())
                throw OfficeError("Document non enregistré");
        });
    }

    void close(SaveOption option) override
    {
        live();
        mastersRead_ = false;
        switch (option) {
        case SaveOption::Save:
            if (isModified())
                save();
            break;
        case SaveOption::DoNotSave:
            guarded("Fermeture du document", [&] {
                Reference<css::util::XModifiable>(doc_, UNO_QUERY_THROW)->setModified(false);
            });
            break;
        case SaveOption::Prompt:
            if (isModified()) {
                // The office's own question. Cancelling it fails the close, as in Word.
                guarded("Fermeture du document", [&] { dispatch(session_, doc_, ".uno:CloseDoc"); });
                if (stillOpen())
                    throw OfficeError("Fermeture du document annulée");
                closed_ = true;
                return;
            }
            break;
        }
        guarded("Fermeture du document", [&] {
            Reference<css::util::XCloseable>(doc_, UNO_QUERY_THROW)->close(true);
        });
        closed_ = true;
    }

private:
    const Reference<css::lang::XComponent>& live()
    {
        if (closed_)
            throw OfficeError("Le document est fermé");
        return doc_;
    }

    bool stillOpen()
    {
        try {
            Reference<css::frame::XModel> model(doc_, UNO_QUERY);
            return model.is() && model->getCurrentController().is();
        } catch (const css::lang::DisposedException&) {
            return false;
        }
    }

    bool isModified()
    {
        return guarded("État du document", [&] {
            Reference<css::util::XModifiable> mod(live(), UNO_QUERY);
            return mod.is() && mod->isModified();
        });
    }

    // The user-field masters, in the document's order; kept until a variable is
    // added, as the search asks for them item after item.
    const std::vector<Reference<css::beans::XPropertySet>>& userMasters()
    {
        if (mastersRead_)
            return masters_;
        guarded("Lecture des variables", [&] {
            Reference<css::text::XTextFieldsSupplier> fields(live(), UNO_QUERY_THROW);
            Reference<css::container::XNameAccess> all = fields->getTextFieldMasters();
            rtl::OUString prefix = toOUString(kUserMasterPrefix);
            masters_.clear();
            for (const rtl::OUString& n : all->getElementNames())
                if (n.startsWith(prefix))
                    masters_.emplace_back(all->getByName(n), UNO_QUERY_THROW);
        });
        mastersRead_ = true;
        return masters_;
    }

    const Reference<css::beans::XPropertySet>& master(int item)
    {
        const auto& users = userMasters();
        if (item < 1 || item > static_cast<int>(users.size()))
            throw OfficeError("Variable " + std::to_string(item) + " inexistante");
        return users[static_cast<size_t>(item - 1)];
    }

    // A variable holds text, as Word's do: never read as a formula.
    static void setContent(const Reference<css::beans::XPropertySet>& m, std::string_view value)
    {
        m->setPropertyValue("IsExpression", Any(false));
        m->setPropertyValue("Content", Any(toOUString(value)));
    }

    UnoSession session_;
    Reference<css::lang::XComponent> doc_;
    bool closed_ = false;
    bool mastersRead_ = false;
    std::vector<Reference<css::beans::XPropertySet>> masters_;
};

class UnoWordProcessor : public WordProcessor {
public:
    explicit UnoWordProcessor(UnoSession session) : session_(std::move(session)) {}

    void setVisible(bool visible) override
    {
        visible_ = visible;
        for (auto it = docs_.begin(); it != docs_.end();) {
            Reference<css::lang::XComponent> doc(it->get(), UNO_QUERY);
            if (!doc.is()) {
                it = docs_.erase(it);
                continue;
            }
            try {
                setDocumentVisible(doc, visible);
                ++it;
            } catch (const OfficeError&) {
                it = docs_.erase(it); // closed meanwhile
            }
        }
    }

    std::unique_ptr<Document> addDocument(std::string_view templatePath, bool newTemplate) override
    {
        // A new template is an untitled copy as well; it only differs in how the user saves it.
        (void)newTemplate;
        if (templatePath.empty())
            return make(newDocument(session_, kNewWriter, !visible_), kNewWriter);
        std::string path(templatePath);
        return make(loadDocument(session_, path, true, false, !visible_), path);
    }

    std::unique_ptr<Document> openDocument(std::string_view fileName, bool readOnly) override
    {
        if (fileName.empty())
            throw OfficeError("Nom de document vide");
        std::string path(fileName);
        return make(loadDocument(session_, path, false, readOnly, !visible_), path);
    }

private:
    std::unique_ptr<Document> make(Reference<css::lang::XComponent> doc, const std::string& path)
    {
        Reference<css::text::XTextFieldsSupplier> text(doc, UNO_QUERY);
        if (!text.is()) {
            closeQuietly(doc);
            throw OfficeError("Ce n'est pas un document texte : " + path);
        }
        docs_.emplace_back(doc);
        return std::make_unique<UnoDocument>(session_, doc);
    }

    UnoSession session_;
    bool visible_ = true;
    std::vector<css::uno::WeakReference<css::lang::XComponent>> docs_;
};

} // namespace

std::unique_ptr<WordProcessor> connectWordProcessor(const Settings& settings)
{
    return std::make_unique<UnoWordProcessor>(connectOrStart(settings));
}

} // namespace zep::office
