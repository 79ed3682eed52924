// Makes the files the demo host's graphical pages send: the host's logo, a
// screen picture and a session picture (drawn), the letter template (zipped from
// its ODF parts), the notice (copied) and a picture whose header announces far
// more than it holds.
//   mkdemofiles <sources: demohost/files> <output folder>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <minizip/zip.h>

#include <cstdio>

namespace {

// Every part of an ODF package, the mimetype first and stored, as the format asks.
bool zipTemplate(const QString& from, const QString& to)
{
    zipFile zip = zipOpen(QFile::encodeName(to).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    const char* parts[] = {"mimetype", "content.xml", "styles.xml", "meta.xml", "META-INF/manifest.xml"};
    bool ok = true;
    for (const char* part : parts) {
        QFile in(from + QLatin1Char('/') + QLatin1String(part));
        if (!in.open(QIODevice::ReadOnly)) {
            ok = false;
            break;
        }
        QByteArray data = in.readAll();
        bool stored = QLatin1String(part) == QLatin1String("mimetype");
        zip_fileinfo info{};
        ok = zipOpenNewFileInZip(zip, part, &info, nullptr, 0, nullptr, 0, nullptr, stored ? 0 : Z_DEFLATED,
                                 stored ? 0 : Z_DEFAULT_COMPRESSION) == ZIP_OK
             && zipWriteInFileInZip(zip, data.constData(), unsigned(data.size())) == ZIP_OK
             && zipCloseFileInZip(zip) == ZIP_OK;
        if (!ok)
            break;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

QImage logo()
{
    QImage img(400, 150, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 400, 150);
    g.setColorAt(0, QColor(20, 60, 110));
    g.setColorAt(1, QColor(10, 25, 50));
    p.fillRect(img.rect(), g);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 190, 60));
    p.drawEllipse(QPointF(75, 75), 48, 48);
    p.setBrush(QColor(20, 60, 110));
    p.drawEllipse(QPointF(92, 62), 30, 30);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(54);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(140, 20, 250, 70), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Zep"));
    f.setPixelSize(22);
    f.setBold(false);
    p.setFont(f);
    p.setPen(QColor(170, 200, 240));
    p.drawText(QRect(142, 88, 250, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("hôte de démonstration"));
    return img;
}

// A dark background that keeps green and white text readable.
QImage background(const QColor& top, const QColor& bottom, const QColor& glow, const QString& mark)
{
    const int w = 1280, h = 800;
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient base(0, 0, w, h);
    base.setColorAt(0, top);
    base.setColorAt(1, bottom);
    p.fillRect(img.rect(), base);
    QRadialGradient light(QPointF(w * 0.2, h * 0.85), w * 0.7);
    light.setColorAt(0, glow);
    light.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(img.rect(), light);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(h / 9);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(255, 255, 255, 16));
    p.drawText(QRect(0, h / 20, w - w / 20, h / 6), Qt::AlignRight | Qt::AlignVCenter, mark);
    return img;
}

} // namespace

// A whole GIF of 35 bytes whose header announces 1 x 65535 pixels.
bool writeTallGif(const QString& path)
{
    static const unsigned char bytes[] = {
        'G', 'I', 'F', '8', '9', 'a', 0x01, 0x00, 0xFF, 0xFF, 0x80, 0x00, 0x00, // screen: 1 x 65535, two colours
        0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF,                                     // the colours
        0x2C, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0xFF, 0xFF, 0x00,             // the image, as large
        0x02, 0x02, 0x44, 0x01, 0x00,                                           // a few pixels of data
        0x3B};
    static_assert(sizeof bytes == 35);
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && f.write(reinterpret_cast<const char*>(bytes), sizeof bytes) == qint64(sizeof bytes);
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: mkdemofiles <sources> <output folder>\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString from = QString::fromLocal8Bit(argv[1]);
    const QString to = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(to);
    auto out = [&](const char* name) { return to + QLatin1Char('/') + QLatin1String(name); };

    bool ok = logo().save(out("logo.jpg"), "JPG", 90)
              && background(QColor(6, 30, 30), QColor(2, 8, 12), QColor(20, 90, 80, 80), QStringLiteral("ÉCRAN"))
                     .save(out("ecran.jpg"), "JPG", 85)
              && background(QColor(30, 14, 36), QColor(6, 4, 10), QColor(110, 40, 90, 70), QStringLiteral("SESSION"))
                     .save(out("session.jpg"), "JPG", 85)
              && zipTemplate(from + QStringLiteral("/lettre"), out("lettre.ott")) && writeTallGif(out("haute.gif"));
    QFile::remove(out("notice.txt"));
    ok = ok && QFile::copy(from + QStringLiteral("/notice.txt"), out("notice.txt"));
    if (!ok)
        std::fprintf(stderr, "mkdemofiles: files not written in %s\n", argv[2]);
    return ok ? 0 : 1;
}
