#pragma once
// The tool windows around the session windows: made once for the run of zep and
// reused by each session window.

#include "appstate.h"

#include <memory>

namespace zep::ui {

class Tfattr;
class Tfloupe;
class Tftrans;
class Tzfcalend;

class SideTools {
public:
    explicit SideTools(AppState& app);
    ~SideTools();

    // Made on first use.
    Tfloupe& loupe();
    Tfattr& attributes();
    // Made with the tools.
    Tzfcalend& calendar() { return *calendar_; }
    Tftrans& opacity() { return *opacity_; }

    // The magnifier while it is on, else none (without making it).
    Tfloupe* loupeOn() const;

private:
    AppState& app_;
    std::unique_ptr<Tfloupe> loupe_;
    std::unique_ptr<Tfattr> attributes_;
    std::unique_ptr<Tzfcalend> calendar_;
    std::unique_ptr<Tftrans> opacity_;
};

} // namespace zep::ui
