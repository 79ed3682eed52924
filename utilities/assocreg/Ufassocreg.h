#pragma once
// The registrar's window: it registers the file types as soon as it is shown, lists
// the steps as they go, shows a failure, and closes.

#include "utilities/assocreg/registrar.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

namespace zep::assocreg {

class Tfassocreg : public QDialog {
    Q_OBJECT
public:
    explicit Tfassocreg(Places places);

    QPushButton* bok;
    QLabel* Label1;
    QListWidget* lbetapes;   // one line a step

    // True once a run has registered everything.
    bool succeeded() const { return succeeded_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void bokClick();
    void addStep(const Step& step);

    Registrar registrar_;
    bool shown_ = false;
    bool succeeded_ = false;
};

} // namespace zep::assocreg
