#pragma once
// Choice of direction: DownLoad (10) or UpLoad (20).

#include <QDialog>

class QRadioButton;

namespace zepxfer {

inline constexpr int kChoiceDownload = 10;
inline constexpr int kChoiceUpload = 20;

class Tfchoix1 : public QDialog {
    Q_OBJECT
public:
    explicit Tfchoix1(QWidget* parent = nullptr);
    QRadioButton* download = nullptr;
    QRadioButton* upload = nullptr;
};

} // namespace zepxfer
