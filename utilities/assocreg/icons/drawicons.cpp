// Draws the icons of the suite's file types and programs and writes them as a C++
// source of PNG byte arrays:  drawicons <output.cpp>
// Shapes only, no text, so the result does not depend on the fonts of the build machine.

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cstdio>
#include <functional>

namespace {

// Every icon is drawn on a 48-unit grid and scaled.
constexpr double kGrid = 48.0;

const QColor kInk(0x2d, 0x37, 0x48);
const QColor kScreen(0x10, 0x18, 0x20);
const QColor kPhosphor(0x3d, 0xdc, 0x84);
const QColor kDownload(0x2b, 0x6c, 0xb0);
const QColor kUpload(0xdd, 0x6b, 0x20);

void drawTerminal(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(kInk, r.width() / 16));
    p.setBrush(kScreen);
    p.drawRoundedRect(r, r.width() / 10, r.width() / 10);
    // Rows of text and a cursor block.
    const double x = r.left() + r.width() * 0.16;
    const double h = r.height() * 0.09;
    p.setPen(Qt::NoPen);
    p.setBrush(kPhosphor);
    const double widths[] = {0.55, 0.40, 0.62};
    for (int i = 0; i < 3; ++i)
        p.drawRect(QRectF(x, r.top() + r.height() * (0.18 + 0.2 * i), r.width() * widths[i], h));
    p.drawRect(QRectF(x, r.top() + r.height() * 0.78, r.width() * 0.12, h));
}

// An arrow pointing down (down = true) or up inside r.
void drawArrow(QPainter& p, const QRectF& r, bool down, const QColor& colour)
{
    const double cx = r.center().x(), w = r.width(), h = r.height();
    const double tip = down ? r.bottom() : r.top();
    const double base = down ? r.top() : r.bottom();
    const double neck = down ? r.top() + h * 0.5 : r.bottom() - h * 0.5;
    QPolygonF arrow({QPointF(cx - w * 0.18, base), QPointF(cx + w * 0.18, base),
                     QPointF(cx + w * 0.18, neck), QPointF(cx + w * 0.5, neck), QPointF(cx, tip),
                     QPointF(cx - w * 0.5, neck), QPointF(cx - w * 0.18, neck)});
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(arrow);
}

void drawZep(QPainter& p)
{
    drawTerminal(p, QRectF(3, 6, 42, 32));
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawRect(QRectF(20, 38, 8, 4));
    p.drawRoundedRect(QRectF(12, 41, 24, 4), 2, 2);
}

void drawZepxfer(QPainter& p)
{
    p.setPen(QPen(kInk, 2));
    p.setBrush(QColor(0xf4, 0xf6, 0xf8));
    p.drawEllipse(QRectF(2, 2, 44, 44));
    drawArrow(p, QRectF(9, 10, 14, 28), true, kDownload);
    drawArrow(p, QRectF(25, 10, 14, 28), false, kUpload);
}

// A page with a folded corner, a coloured band and an emblem.
void drawDocument(QPainter& p, const QColor& band, const std::function<void(QPainter&)>& emblem)
{
    QPainterPath page;
    page.moveTo(8, 2);
    page.lineTo(30, 2);
    page.lineTo(40, 12);
    page.lineTo(40, 46);
    page.lineTo(8, 46);
    page.closeSubpath();
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(Qt::white);
    p.drawPath(page);
    QPainterPath fold;
    fold.moveTo(30, 2);
    fold.lineTo(30, 12);
    fold.lineTo(40, 12);
    fold.closeSubpath();
    p.setBrush(QColor(0xd8, 0xdd, 0xe3));
    p.drawPath(fold);
    p.setPen(Qt::NoPen);
    p.setBrush(band);
    p.drawRect(QRectF(9, 38, 30, 7));
    emblem(p);
}

struct Icon {
    const char* folder;   // apps or mimetypes
    const char* name;
    std::function<void(QPainter&)> draw;
};

QByteArray render(const Icon& icon, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / kGrid, size / kGrid);
    icon.draw(p);
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: drawicons <output.cpp>\n");
        return 2;
    }
    const Icon icons[] = {
        {"apps", "zep", drawZep},
        {"apps", "zepxfer", drawZepxfer},
        {"mimetypes", "application-x-zep",
         [](QPainter& p) { drawDocument(p, kPhosphor, [](QPainter& q) { drawTerminal(q, QRectF(13, 14, 22, 18)); }); }},
        {"mimetypes", "application-x-zep-dlc",
         [](QPainter& p) { drawDocument(p, kDownload, [](QPainter& q) { drawArrow(q, QRectF(14, 12, 20, 22), true, kDownload); }); }},
        {"mimetypes", "application-x-zep-ulc",
         [](QPainter& p) { drawDocument(p, kUpload, [](QPainter& q) { drawArrow(q, QRectF(14, 12, 20, 22), false, kUpload); }); }},
    };
    const int sizes[] = {48, 128};

    QByteArray out = "// Drawn by drawicons when the project is built.\n"
                     "#include \"utilities/assocreg/icons.h\"\n\n"
                     "namespace zep::assocreg {\n\nnamespace {\n";
    QByteArray table;
    int n = 0;
    for (int size : sizes) {
        for (const Icon& icon : icons) {
            QByteArray png = render(icon, size);
            if (png.isEmpty()) {
                std::fprintf(stderr, "drawicons: PNG encoding failed\n");
                return 1;
            }
            out += "const unsigned char icon" + QByteArray::number(n) + "[] = {";
            for (qsizetype i = 0; i < png.size(); ++i) {
                if (i % 16 == 0)
                    out += "\n   ";
                out += " " + QByteArray::number(static_cast<unsigned char>(png[i])) + ",";
            }
            out += "\n};\n";
            table += "    {\"icons/hicolor/" + QByteArray::number(size) + "x" + QByteArray::number(size) + "/"
                     + icon.folder + "/" + icon.name + ".png\", icon" + QByteArray::number(n)
                     + ", sizeof icon" + QByteArray::number(n) + "},\n";
            ++n;
        }
    }
    out += "\nconst IconFile kIcons[] = {\n" + table + "};\n\n} // namespace\n\n"
           "std::span<const IconFile> iconFiles()\n{\n    return kIcons;\n}\n\n} // namespace zep::assocreg\n";

    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(out) != out.size()) {
        std::fprintf(stderr, "drawicons: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
