#pragma once
// The opacity dialog: the session window and the key panel follow its scroll bar.

#include <QDialog>
#include <QList>
#include <QPointer>

class QPushButton;
class QScrollBar;

namespace zep::ui {

constexpr int kOpaque = 255;

class Tftrans : public QDialog {
    Q_OBJECT
public:
    explicit Tftrans(QWidget* parent = nullptr);

    // Shows the dialog modally over these windows (gone ones are skipped); the
    // scroll bar starts at the first one's opacity.
    int execFor(const QList<QWidget*>& windows);
    QScrollBar* sbtrans() const { return sbtrans_; }

public slots:
    void bokClick();
    void banuClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void apply(int alpha);

    QScrollBar* sbtrans_;
    QPushButton* banu_;
    QList<QPointer<QWidget>> windows_;
};

} // namespace zep::ui
