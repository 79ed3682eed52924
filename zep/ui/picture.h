#pragma once
// Reading a picture a host sent (or the user picked): its size checked from the
// header before any pixel is decoded, then decoded at the size it is shown at,
// under an allocation limit.

#include <QImage>
#include <QSize>
#include <QString>

namespace zep::ui {

// The most a decoder may allocate for one picture (MB): 32 Mpixels of 4 bytes.
constexpr int kPictureAllocationMb = 128;

// The picture at path, scaled to size when size is valid (else at its own
// size); a null image when it cannot be read or its size is beyond the bounds.
QImage readPicture(const QString& path, QSize size = {});

} // namespace zep::ui
