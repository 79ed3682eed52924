#pragma once
// The graphical objects over the screen: one borderless window per object, a
// picture in a green frame that acts on a double-click, and the table of the
// session's 20 windows, made as the host first needs them.

#include "zep/core/graphics/objectactions.h"
#include "zep/core/graphics/objects.h"
#include "zep/core/graphics/picturesize.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

namespace zep::ui {

class ScreenView;

// Carries out what a double-click asks: a link or file for the desktop, a
// program, or docrun with its document.
using ActionRunner = std::function<void(const core::ObjectAction&)>;
void runAction(const core::ObjectAction& action);

class Tfgif : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAlphaBlendValue = 150;

    Tfgif(ScreenView* screen, const std::string& programFolder, ActionRunner& runner);

    // The record as the host last filled it; hints on when it says so.
    void fill(const core::GraphicObject& o);
    const core::GraphicObject& object() const { return object_; }
    // Message 8889: read the picture's size from its file, place, load and show.
    void loadAndPlace();
    // Message 8890: place again with the stored size (after a resize).
    void relayout();
    // Message 8888: alpha blending on or off.
    void toggleTransparency();
    // The double-click on the picture.
    void igifDblClick();

    QLabel* igif() const { return igif_; }
    std::optional<core::PictureSize> pictureSize() const { return size_; }
    // The last text handed to docrun.
    const std::string& commandText() const { return commandText_; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    core::ObjectGeometry place();

    ScreenView* screen_;
    std::string programFolder_;
    ActionRunner& runner_;
    QLabel* igif_;
    core::GraphicObject object_;
    std::optional<core::PictureSize> size_;
    std::string commandText_;
    bool blended_ = false;
};

// The table of object windows of one session window.
class ObjectWindows {
public:
    ObjectWindows(ScreenView* screen, std::string programFolder);

    // After a message: windows made for the slots used, hidden, or filled and
    // (posted) loaded and placed.
    void sync(const core::ObjectTable& table);
    // After a resize: every visible window placed again (posted).
    void relayoutVisible();
    // The session window closes: every window goes.
    void destroyAll();

    int count() const { return count_; }
    Tfgif* window(int slot) const { return slot >= 0 && slot < count_ ? windows_[std::size_t(slot)] : nullptr; }
    // What double-clicks do; the desktop, programs and docrun unless replaced.
    ActionRunner runner = runAction;
    // Told of every object shown, once per fill.
    std::function<void(const core::GraphicObject&)> shown;

private:
    ScreenView* screen_;
    std::string programFolder_;
    std::array<QPointer<Tfgif>, core::kObjectSlots> windows_{};
    std::array<unsigned, core::kObjectSlots> fills_{};
    int count_ = 0;
};

} // namespace zep::ui
