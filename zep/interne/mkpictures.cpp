// Draws the six pictures of the graphical objects (web.gif, email.gif,
// shell.gif, word.gif, chart.gif, excel.gif): one family of small dark tiles
// with a coloured sign, readable over the black screen at any cell size.

#include <gif_lib.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <functional>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kSize = 64;

// One picture in GIF: Qt reads GIF but does not write it.
bool writeGif(const QImage& picture, const QString& path)
{
    QImage img = picture.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    const QList<QRgb> table = img.colorTable();
    int bits = 1;
    while ((1 << bits) < table.size())
        ++bits;
    ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
    if (!map)
        return false;
    for (int i = 0; i < (1 << bits); ++i) {
        QRgb c = i < table.size() ? table[i] : 0;
        map->Colors[i] = {GifByteType(qRed(c)), GifByteType(qGreen(c)), GifByteType(qBlue(c))};
    }
    int error = 0;
    // Installed files: readable by all (giflib's own open would make them private).
    int fd = ::open(path.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    GifFileType* gif = fd >= 0 ? EGifOpenFileHandle(fd, &error) : nullptr;
    if (fd >= 0 && !gif)
        ::close(fd);
    bool ok = gif && EGifPutScreenDesc(gif, img.width(), img.height(), bits, 0, map) == GIF_OK
              && EGifPutImageDesc(gif, 0, 0, img.width(), img.height(), false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < img.height(); ++y)
        ok = EGifPutLine(gif, const_cast<GifPixelType*>(img.constScanLine(y)), img.width()) == GIF_OK;
    if (gif && EGifCloseFile(gif, &error) != GIF_OK)
        ok = false;
    GifFreeMapObject(map);
    return ok;
}

// The tile every picture shares, and a pen of the sign's colour.
QImage tile(const QColor& sign, const std::function<void(QPainter&, QPen&)>& draw)
{
    QImage img(kSize, kSize, QImage::Format_RGB32);
    img.fill(QColor(8, 12, 20));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(24, 34, 52));
    p.drawRoundedRect(QRectF(3, 3, kSize - 6, kSize - 6), 10, 10);
    QPen pen(sign, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    draw(p, pen);
    return img;
}

QImage web()
{
    return tile(QColor(90, 170, 255), [](QPainter& p, QPen&) {
        QRectF globe(14, 14, 36, 36);
        p.drawEllipse(globe);
        p.drawEllipse(QRectF(24, 14, 16, 36));
        p.drawLine(QPointF(14, 32), QPointF(50, 32));
        p.drawLine(QPointF(17, 23), QPointF(47, 23));
        p.drawLine(QPointF(17, 41), QPointF(47, 41));
    });
}

QImage email()
{
    return tile(QColor(255, 180, 60), [](QPainter& p, QPen&) {
        p.drawRoundedRect(QRectF(12, 19, 40, 27), 3, 3);
        QPainterPath flap;
        flap.moveTo(13, 21);
        flap.lineTo(32, 36);
        flap.lineTo(51, 21);
        p.drawPath(flap);
    });
}

QImage shell()
{
    return tile(QColor(120, 230, 120), [](QPainter& p, QPen&) {
        p.drawRoundedRect(QRectF(11, 15, 42, 34), 4, 4);
        QPainterPath prompt;
        prompt.moveTo(19, 25);
        prompt.lineTo(27, 32);
        prompt.lineTo(19, 39);
        p.drawPath(prompt);
        p.drawLine(QPointF(31, 40), QPointF(43, 40));
    });
}

// A page with its corner turned down.
void page(QPainter& p)
{
    QPainterPath sheet;
    sheet.moveTo(17, 10);
    sheet.lineTo(39, 10);
    sheet.lineTo(48, 19);
    sheet.lineTo(48, 54);
    sheet.lineTo(17, 54);
    sheet.closeSubpath();
    p.drawPath(sheet);
    p.drawLine(QPointF(39, 10), QPointF(39, 19));
    p.drawLine(QPointF(39, 19), QPointF(48, 19));
}

QImage word()
{
    return tile(QColor(110, 150, 255), [](QPainter& p, QPen& pen) {
        page(p);
        pen.setWidth(3);
        p.setPen(pen);
        for (int y : {27, 34, 41})
            p.drawLine(QPointF(23, y), QPointF(42, y));
        p.drawLine(QPointF(23, 48), QPointF(34, 48));
    });
}

QImage chart()
{
    return tile(QColor(255, 110, 120), [](QPainter& p, QPen& pen) {
        QRectF pie(14, 14, 36, 36);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 110, 120));
        p.drawPie(pie, 90 * 16, 140 * 16);
        p.setBrush(QColor(255, 200, 80));
        p.drawPie(pie, 230 * 16, 80 * 16);
        p.setBrush(QColor(90, 170, 255));
        p.drawPie(pie, 310 * 16, 140 * 16);
        pen.setColor(QColor(24, 34, 52));
        pen.setWidth(2);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(pie);
    });
}

QImage excel()
{
    return tile(QColor(80, 210, 130), [](QPainter& p, QPen& pen) {
        QRectF grid(12, 15, 40, 34);
        p.fillRect(QRectF(12, 15, 40, 9), QColor(80, 210, 130));
        pen.setWidth(3);
        p.setPen(pen);
        p.drawRect(grid);
        p.drawLine(QPointF(25, 15), QPointF(25, 49));
        for (int y : {24, 32, 40})
            p.drawLine(QPointF(12, y), QPointF(52, y));
    });
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkpictures <interne folder>\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const std::pair<const char*, QImage (*)()> pictures[] = {
        {"web.gif", web}, {"email.gif", email}, {"shell.gif", shell},
        {"word.gif", word}, {"chart.gif", chart}, {"excel.gif", excel},
    };
    for (const auto& [name, draw] : pictures)
        if (!writeGif(draw(), folder + QLatin1Char('/') + QLatin1String(name))) {
            std::fprintf(stderr, "mkpictures: %s not written\n", name);
            return 1;
        }
    return 0;
}
