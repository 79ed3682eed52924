#pragma once
// The session window's post-it notes: a table of ten note windows in creation
// order, the "Post It" menu's work, and the window work of the host's command
// channel (every call on the window thread).

#include "Ufpostit.h"

#include "zep/core/channel/commandchannel.h"

#include <QPointer>

#include <functional>
#include <vector>

class QAction;

namespace zep::ui {

constexpr int kMaxPostits = 10;

class PostitTable : public core::CommandWindows {
public:
    struct Hooks {
        // Sends a request on the session connection.
        std::function<void(const core::PostitRequest&)> send;
        // The screen identifier of the last host status text.
        std::function<std::string()> screen;
        // Repaints the session window.
        std::function<void()> repaint;
        // The pointer moved over a note (the magnifier follows it).
        std::function<void(QPoint)> pointer;
    };
    // session: parent of the notes; shown: the "Cacher/Afficher les postit" item.
    PostitTable(QWidget* session, QAction* shown, Hooks hooks);
    ~PostitTable() override;

    int count() const { return int(notes_.size()); }
    Tfpostit* note(int i) const { return notes_[std::size_t(i)]; }
    // From now on the channel's calls do nothing (the session window closes).
    void closing() { closing_ = true; }

    // "Post It" menu.
    void create();
    void toggleShown();
    void maskAll();
    void reorganise();

    // CommandWindows
    void createPostit(const std::string& name, const std::string& date, const std::string& rtf) override;
    void destroyPostits() override;
    void arrangePostits() override;
    std::optional<core::PostitContent> postitContent(const std::string& name, const std::string& date) override;
    void postitHeld(int slot) override;
    void colourPostit(int slot, uint32_t colour) override;
    std::optional<std::string> chooseFile() override;
    void repaint() override;
    bool askUser(const std::string& question) override;
    void showNotice(const std::string& text) override;

private:
    Tfpostit* newNote();
    // Left and top of the note at table position i along the right edge of the screen.
    QPoint arrangedPosition(const Tfpostit* note, int i) const;

    QWidget* session_;
    QAction* shown_;
    Hooks hooks_;
    std::vector<QPointer<Tfpostit>> notes_;
    bool closing_ = false;
};

} // namespace zep::ui
