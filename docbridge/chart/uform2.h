#pragma once
// The picture window: a bitmap at its natural size.

#include <QDialog>

class QLabel;

namespace zep {

class TForm2 : public QDialog {
    Q_OBJECT
public:
    // False when the file is not a picture Qt can read.
    bool load(const QString& path);

private:
    QLabel* Image1 = nullptr;
};

} // namespace zep
