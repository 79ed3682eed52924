// Draws the default background picture of the session window: a quiet dark
// gradient that keeps green and white text readable.

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkqor <output.jpg>\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const int w = 1280, h = 800;
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient base(0, 0, 0, h);
    base.setColorAt(0.0, QColor(10, 16, 28));
    base.setColorAt(1.0, QColor(2, 4, 8));
    p.fillRect(img.rect(), base);

    QRadialGradient glow(QPointF(w * 0.78, h * 0.22), w * 0.6);
    glow.setColorAt(0.0, QColor(30, 60, 90, 90));
    glow.setColorAt(1.0, QColor(0, 0, 0, 0));
    p.fillRect(img.rect(), glow);

    // Faint diagonal lines for texture.
    p.setPen(QPen(QColor(255, 255, 255, 7), 1));
    for (int x = -h; x < w; x += 18)
        p.drawLine(x, h, x + h, 0);

    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(h / 10);
    f.setBold(true);
    f.setLetterSpacing(QFont::PercentageSpacing, 130);
    p.setFont(f);
    p.setPen(QColor(255, 255, 255, 14));
    p.drawText(QRect(0, h - h / 5, w - w / 20, h / 6), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Q.O.R."));
    p.end();

    return img.save(QString::fromLocal8Bit(argv[1]), "JPG", 85) ? 0 : 1;
}
