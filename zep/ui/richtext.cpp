#include "richtext.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

namespace zep::ui {

namespace {

core::Alignment alignmentOf(Qt::Alignment a)
{
    if (a & Qt::AlignHCenter)
        return core::Alignment::Center;
    if (a & Qt::AlignJustify)
        return core::Alignment::Justify;
    if (a & Qt::AlignRight)
        return core::Alignment::Right;
    return core::Alignment::Left;
}

Qt::Alignment qtAlignment(core::Alignment a)
{
    switch (a) {
    case core::Alignment::Right: return Qt::AlignRight | Qt::AlignAbsolute;
    case core::Alignment::Center: return Qt::AlignHCenter;
    case core::Alignment::Justify: return Qt::AlignJustify;
    case core::Alignment::Left: break;
    }
    return Qt::AlignLeft | Qt::AlignAbsolute;
}

core::CharFormat formatOf(const QTextCharFormat& f, const QFont& defaultFont)
{
    QFont font = f.font().resolve(defaultFont);
    core::CharFormat out;
    out.font = font.family().toStdString();
    double points = font.pointSizeF() > 0 ? font.pointSizeF() : defaultFont.pointSizeF();
    out.halfPoints = points > 0 ? int(std::lround(points * 2)) : 0;
    out.bold = font.weight() >= QFont::DemiBold;
    out.italic = font.italic();
    out.underline = font.underline();
    out.strike = font.strikeOut();
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush) {
        QColor c = f.foreground().color();
        out.colour = core::Rgb{uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue())};
    }
    return out;
}

QTextCharFormat qtFormat(const core::CharFormat& f)
{
    QTextCharFormat out;
    if (!f.font.empty())
        out.setFontFamilies({QString::fromStdString(f.font)});
    if (f.halfPoints > 0)
        out.setFontPointSize(f.halfPoints / 2.0);
    out.setFontWeight(f.bold ? QFont::Bold : QFont::Normal);
    out.setFontItalic(f.italic);
    out.setFontUnderline(f.underline);
    out.setFontStrikeOut(f.strike);
    if (f.colour)
        out.setForeground(QColor(f.colour->r, f.colour->g, f.colour->b));
    return out;
}

} // namespace

core::RichText fromDocument(const QTextDocument& doc)
{
    core::RichText out;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        core::Paragraph para;
        para.alignment = alignmentOf(block.blockFormat().alignment());
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            QTextFragment frag = it.fragment();
            if (!frag.isValid() || frag.text().isEmpty())
                continue;
            core::TextRun run{formatOf(frag.charFormat(), doc.defaultFont()), frag.text().toStdString()};
            if (!para.runs.empty() && para.runs.back().format == run.format)
                para.runs.back().text += run.text;
            else
                para.runs.push_back(std::move(run));
        }
        out.paragraphs.push_back(std::move(para));
    }
    return out;
}

void toDocument(const core::RichText& text, QTextDocument& doc)
{
    doc.clear();
    QTextCursor cursor(&doc);
    cursor.beginEditBlock();
    for (std::size_t i = 0; i < text.paragraphs.size(); ++i) {
        const core::Paragraph& p = text.paragraphs[i];
        QTextBlockFormat bf;
        bf.setAlignment(qtAlignment(p.alignment));
        if (i == 0)
            cursor.setBlockFormat(bf);
        else
            cursor.insertBlock(bf);
        for (const core::TextRun& r : p.runs)
            cursor.insertText(QString::fromStdString(r.text), qtFormat(r.format));
    }
    cursor.endEditBlock();
}

} // namespace zep::ui
