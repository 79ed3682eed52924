#include "appstate.h"

namespace zep::ui {

AppState& app()
{
    static AppState state;
    return state;
}

} // namespace zep::ui
