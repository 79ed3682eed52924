#pragma once
// The graphical layer of a session: the readers of the host's object, screen
// picture and session picture messages, the object table and the picture state
// they fill, and what they tell the windows that show them.

#include "zep/core/graphics/fetch.h"
#include "zep/core/graphics/framechannel.h"
#include "zep/core/graphics/objects.h"
#include "zep/core/terminal/screen.h"

#include <array>
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace zep::core {

// What shows the layer; called at the end of a message that was read whole.
class GraphicsDisplay {
public:
    virtual ~GraphicsDisplay() = default;
    // The table after an objects message: every slot below created() has its
    // window; visible ones are loaded and placed when their fill count moved.
    virtual void objectsChanged(const ObjectTable& table) {}
    // Load a background picture (empty: the user's own picture) and measure it again.
    virtual void loadBackground(const std::string& path) {}
    // Measure the current background again.
    virtual void remeasureBackground() {}
};

struct PictureState {
    std::string screenPicture;  // empty: none
    std::string sessionPicture; // empty: none
    uint8_t sessionMode = 0;    // hostlink::kSessionPicture*
};

class GraphicsLayer {
public:
    // programFolder: where interne/ holds the objects' pictures; downloadFolder:
    // where fetched files land (named in EXC definitions); fetch: how files are fetched.
    GraphicsLayer(std::string programFolder, std::string downloadFolder, FileFetch& fetch, GraphicsDisplay& display);

    // Each reads the whole message from its first frame on, the host waiting for
    // the answers; false when the connection was lost, and then nothing of the
    // message is kept or shown.
    bool handleObjectMessage(FrameChannel& link, const Screen& screen, std::span<const uint8_t, 256> tabhote);
    bool handleScreenPicture(FrameChannel& link, std::span<const uint8_t, 256> tabhote);
    bool handleSessionPicture(FrameChannel& link, std::span<const uint8_t, 256> tabhote);

    const ObjectTable& objects() const { return objects_; }
    const PictureState& pictures() const { return pictures_; }
    // The object windows are gone (the session window closes): the table starts anew.
    void clearObjects();

private:
    friend class ObjectReader;

    std::string interne_;
    std::string downloadFolder_;
    FileFetch& fetch_;
    GraphicsDisplay& display_;
    ObjectTable objects_;
    // WOR, CHA and EXC objects defined on this screen but left out of a full table:
    // their later items bring no definition.
    std::set<std::string, std::less<>> leftOut_;
    PictureState pictures_;
    std::vector<uint8_t> frame_;
};

} // namespace zep::core
