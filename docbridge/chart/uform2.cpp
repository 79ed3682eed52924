#include "docbridge/chart/uform2.h"

#include <QFileInfo>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace zep {

bool TForm2::load(const QString& path)
{
    QPixmap picture(path);
    if (picture.isNull())
        return false;
    if (!Image1) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        Image1 = new QLabel(this);
        layout->addWidget(Image1);
    }
    Image1->setPixmap(picture);
    Image1->setFixedSize(picture.size());
    setFixedSize(picture.size());
    setWindowTitle(path);
    return true;
}

} // namespace zep
