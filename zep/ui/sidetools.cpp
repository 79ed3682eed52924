#include "sidetools.h"

#include "Ufattr.h"
#include "Ufcalend.h"
#include "Uloupe.h"
#include "Utrans.h"

namespace zep::ui {

SideTools::SideTools(AppState& app)
    : app_(app), calendar_(std::make_unique<Tzfcalend>()), opacity_(std::make_unique<Tftrans>())
{
}

SideTools::~SideTools() = default;

Tfloupe& SideTools::loupe()
{
    if (!loupe_)
        loupe_ = std::make_unique<Tfloupe>(app_.profile);
    return *loupe_;
}

Tfattr& SideTools::attributes()
{
    if (!attributes_)
        attributes_ = std::make_unique<Tfattr>(app_.attributes, app_.builtinColours);
    return *attributes_;
}

Tfloupe* SideTools::loupeOn() const { return loupe_ && loupe_->isOn() ? loupe_.get() : nullptr; }

} // namespace zep::ui
