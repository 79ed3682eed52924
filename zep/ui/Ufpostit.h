#pragma once
// A post-it note: a small borderless window above all others, with a name, a
// reminder date and rich-text content, that the host keeps per screen.

#include "zep/core/channel/postit.h"

#include <QPoint>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QMenu;
class QScrollBar;
class QTextEdit;
class QToolButton;

namespace zep::ui {

constexpr int kPostitWidth = 353;
constexpr int kPostitHeight = 255;
constexpr int kPostitContentHeight = 222;
constexpr int kMinOpacity = 50;
constexpr int kMaxOpacity = 255;
constexpr int kOpacityStep = 10;
constexpr int kPostitMoveStep = 10;
constexpr int kMaskedStrip = 20; // what stays visible of a masked note

// The user's short date order and today, as the note checks its date.
core::DateOrder localeDateOrder();
core::Date today();

class Tfpostit : public QWidget {
    Q_OBJECT
public:
    // session: the session window (parent, and the window that takes the activation back).
    explicit Tfpostit(QWidget* session);

    QLabel* Image1 = nullptr;
    QLineEdit* jdate = nullptr;
    QLineEdit* jvdate = nullptr;
    QToolButton* sb2 = nullptr;
    QToolButton* sb3 = nullptr;
    QToolButton* sb1 = nullptr;
    QTextEdit* re = nullptr;
    QScrollBar* sbtrans = nullptr;
    QMenu* pm1 = nullptr;

    bool masked = false;
    bool due = false;

    // Sends a request ("SAVE" or "DELETE") with the note's name and date.
    std::function<void(std::string_view action)> request;

    // Name and date as PC text (windows-1252), the name trimmed.
    std::string name() const;
    std::string date() const;
    // The content as RTF (windows-1252, ASCII in practice), and back.
    std::string rtf() const;
    void loadRtf(std::string_view rtf);
    // Name and date set by the host: read-only and out of the Tab order.
    void setHostKeys(const std::string& name, const std::string& date);
    // The host holds the note: key fields read-only.
    void setHeld();
    // Both key fields take a colour (0x00BBGGRR); the window colour when none.
    void colourKeys(std::optional<uint32_t> bgr);
    // The date is a real date and today.
    bool dueToday() const;
    // Masked: only a strip at the right edge of the screen shows; again: back in place.
    void toggleMasked();

public slots:
    void sb2Click();
    void sb3Click();
    void sb1Click();
    void Police1Click();
    void Gauche1Click();
    void Droit1Click();
    void Centr1Click();

signals:
    // The pointer moved over the note (the magnifier follows it).
    void pointerMoved(QPoint global);

protected:
    bool eventFilter(QObject* obj, QEvent* e) override;
    void changeEvent(QEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    bool FormKeyDown(QKeyEvent* e);
    void keyReleased(QKeyEvent* e);
    void jdateChange();
    void reChange();
    void sbtransChange(int value);
    void FormDeactivate();
    void align(Qt::Alignment a);
    QRect screenRect() const;

    QWidget* session_;
    QPoint savedPos_;
    QPoint dragOffset_;
    bool dragging_ = false;
    bool leftCtrl_ = false;
    bool leftAlt_ = false;
};

} // namespace zep::ui
