#pragma once
// The System Request dialog: an option of at most two digits.

#include <QDialog>

class QLineEdit;

namespace zep::ui {

class Tfsysreq : public QDialog {
    Q_OBJECT
public:
    static constexpr int kResultOk = 25;
    static constexpr int kResultCancel = 32;

    explicit Tfsysreq(QWidget* parent = nullptr);
    QLineEdit* enumsys() const { return enumsys_; }
    // Empties and focuses the edit, then runs the dialog modally.
    int run();

public slots:
    void Button1Click();
    void Button2Click();

protected:
    void reject() override { Button2Click(); }

private:
    QLineEdit* enumsys_;
};

} // namespace zep::ui
