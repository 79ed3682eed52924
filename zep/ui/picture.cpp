#include "picture.h"

#include "zep/core/graphics/picturesize.h"

#include <QImageReader>

namespace zep::ui {

QImage readPicture(const QString& path, QSize size)
{
    QImageReader reader(path);
    reader.setAllocationLimit(kPictureAllocationMb);
    const QSize natural = reader.size();
    if (!natural.isValid() || !core::pictureWithinBounds(natural.width(), natural.height()))
        return {};
    if (size.isValid()) {
        if (!core::pictureWithinBounds(size.width(), size.height()))
            return {};
        reader.setScaledSize(size);
    }
    return reader.read();
}

} // namespace zep::ui
