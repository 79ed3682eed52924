#pragma once
// Choice of kind: database (10), IFS file (20) or save file (30).

#include <QDialog>

class QRadioButton;

namespace zepxfer {

class Tfchoixd : public QDialog {
    Q_OBJECT
public:
    explicit Tfchoixd(QWidget* parent = nullptr);
    QRadioButton* bd = nullptr;
    QRadioButton* ifs = nullptr;
    QRadioButton* savf = nullptr;
};

} // namespace zepxfer
