// Post-it notes of a session window over a socketpair: the table of ten, the
// checks before a save and the requests sent, the opacity and move keys, masking
// and arranging.

#include "fixture.h"

#include "zep/ui/Ufpostit.h"
#include "zep/ui/keyevents.h"
#include "zep/ui/postits.h"
#include "zep/ui/richtext.h"

#include <QAction>
#include <QDate>
#include <QLineEdit>
#include <QLocale>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>

using namespace zeptest;
using zep::ui::Tfpostit;

namespace {

class PostitTest : public SessionFixture {
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        startSession();
        // The host's status text names the screen (characters 11 to 20).
        hostSends(5, ebcdic("DSP01     CLIENTS"));
        showEntryForm();
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::system());
        SessionFixture::TearDown();
    }
    Tfpostit* create()
    {
        form->action("Crerunpostit1")->trigger();
        auto& t = form->postits();
        for (int i = 0; i < t.count(); ++i)
            if (t.note(i)->isVisible() && t.note(i)->jdate->text().isEmpty())
                return t.note(i);
        return nullptr;
    }
    // The request frames the client sent, as PC text.
    std::vector<std::string> requests(int ms = 300)
    {
        std::vector<std::string> out;
        while (auto type = clientFrame(ms)) {
            EXPECT_EQ(*type, Bytes{0x01});
            auto body = clientFrame();
            if (!body)
                break;
            std::string text;
            auto t = hostTable();
            for (uint8_t b : *body)
                text += char(t[b]);
            out.push_back(text);
        }
        return out;
    }
    // A key as X11 reports it, with its native key.
    void key(QWidget* w, QEvent::Type type, int k, Qt::KeyboardModifiers mods, quint32 vk = 0)
    {
        QKeyEvent e(type, k, mods, 0, vk, 0);
        QApplication::sendEvent(w, &e);
    }
};

TEST_F(PostitTest, TenNotesAtMostAndADeletedSlotIsReused)
{
    for (int i = 0; i < zep::ui::kMaxPostits; ++i) {
        Tfpostit* n = create();
        ASSERT_NE(n, nullptr) << i;
        n->jdate->setText(QStringLiteral("NOTE%1").arg(i));
    }
    auto& table = form->postits();
    EXPECT_EQ(table.count(), 10);
    EXPECT_EQ(create(), nullptr) << "the eleventh is refused";
    EXPECT_EQ(table.count(), 10);

    Tfpostit* third = table.note(3);
    third->sb3Click();
    EXPECT_EQ(requests(), std::vector<std::string>{"*POSTIT   DELETE    CLIENTS   NOTE3               99/99/99"});
    EXPECT_EQ(create(), third);
    EXPECT_EQ(table.count(), 10);
}

TEST_F(PostitTest, SaveChecksTheNoteBeforeSendingItsRequest)
{
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yy"));
    const QString yesterday = QDate::currentDate().addDays(-1).toString(QStringLiteral("dd/MM/yy"));
    const QString later = QDate::currentDate().addDays(40).toString(QStringLiteral("d/M/yy"));
    struct Case {
        QString name, date, content;
        std::vector<std::string> sent;
        QString message; // caption|text of a box, empty: none
        bool due;
    };
    const Case cases[] = {
        {"", "99/99/99", "x", {}, "", false},
        {"A", "  ", "x", {}, "", false},
        {"A", "31/02/25", "x", {}, " Oh Oh Oh|'31/02/25' n'est pas une date correcte", false},
        {"A", yesterday, "x", {}, "", false},
        {"A", "99/99/99", "  \n ", {}, "", false},
        {"  BLANCS  ", "99/99/99", "x", {"*POSTIT   SAVE      CLIENTS   BLANCS              99/99/99"}, "", false},
        {"B", today, "x", {"*POSTIT   SAVE      CLIENTS   B                   " + today.toStdString()}, "", true},
        {"C", later, "x", {"*POSTIT   SAVE      CLIENTS   C                   " + later.leftJustified(8).toStdString()},
         "", false},
    };
    Tfpostit* n = create();
    ASSERT_NE(n, nullptr);
    for (const Case& c : cases) {
        messages.clear();
        n->jdate->setText(c.name);
        n->jvdate->setText(c.date);
        n->re->setPlainText(c.content);
        n->sb2Click();
        EXPECT_EQ(requests(), c.sent) << c.name.toStdString() << " " << c.date.toStdString();
        EXPECT_EQ(messages.empty() ? QString() : messages.front(), c.message) << c.date.toStdString();
        if (!c.sent.empty()) {
            EXPECT_EQ(n->due, c.due) << c.date.toStdString();
        }
    }
    EXPECT_EQ(n->jdate->text(), QStringLiteral("C"));
}

TEST_F(PostitTest, LeftCtrlKeypadKeysSetTheOpacityAndLeftAltArrowsMoveTheNote)
{
    Tfpostit* n = create();
    ASSERT_NE(n, nullptr);
    QWidget* w = n->re;
    key(w, QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier, 0xffe3);
    for (int i = 0; i < 20; ++i)
        key(w, QEvent::KeyPress, Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(n->sbtrans->value(), 55);
    key(w, QEvent::KeyPress, Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(n->sbtrans->value(), zep::ui::kMinOpacity) << "never below";
    key(w, QEvent::KeyPress, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(n->sbtrans->value(), zep::ui::kMinOpacity + 10);
    EXPECT_NEAR(n->windowOpacity(), 60 / 255.0, 0.01);
    key(w, QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier, 0xffe3);
    // The right Ctrl key leaves the opacity alone.
    key(w, QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier, 0xffe4);
    key(w, QEvent::KeyPress, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(n->sbtrans->value(), zep::ui::kMinOpacity + 10);
    key(w, QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier, 0xffe4);

    const QRect screen = form->screen()->geometry();
    n->move(100, 100);
    key(w, QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier, 0xffe9);
    struct Move {
        QPoint from;
        int key;
        QPoint to;
    };
    const Move moves[] = {
        {{100, 100}, Qt::Key_Right, {110, 100}},
        {{100, 100}, Qt::Key_Down, {100, 110}},
        {{100, 100}, Qt::Key_Up, {100, 90}},
        {{100, 100}, Qt::Key_Left, {90, 100}},
        {{screen.width() - 10, 100}, Qt::Key_Right, {screen.width() - 10, 100}},
        {{-n->width() + 10, 100}, Qt::Key_Left, {-n->width() + 10, 100}},
        {{100, -n->height() + 10}, Qt::Key_Up, {100, -n->height() + 10}},
        {{100, screen.height() - 5}, Qt::Key_Down, {100, screen.height() - 5}},
    };
    for (const Move& m : moves) {
        n->move(m.from);
        key(w, QEvent::KeyPress, m.key, Qt::AltModifier);
        EXPECT_EQ(n->pos(), m.to) << m.from.x() << "," << m.from.y() << " key " << m.key;
    }
}

TEST_F(PostitTest, MaskingTwiceBringsNotesBackAndArrangingLinesThemUp)
{
    Tfpostit* a = create();
    a->jdate->setText(QStringLiteral("A"));
    Tfpostit* b = create();
    b->jdate->setText(QStringLiteral("B"));
    Tfpostit* unnamed = create();
    a->move(200, 150);
    b->move(300, 250);
    unnamed->move(50, 50);
    const int right = form->screen()->geometry().x() + form->screen()->geometry().width();
    form->action("MasquerlesPostit1")->trigger();
    EXPECT_EQ(a->pos(), QPoint(right - zep::ui::kMaskedStrip, 150));
    EXPECT_TRUE(a->masked);
    EXPECT_EQ(unnamed->pos(), QPoint(50, 50)) << "a note without a name is left alone";
    form->action("MasquerlesPostit1")->trigger();
    EXPECT_EQ(a->pos(), QPoint(200, 150));
    EXPECT_EQ(b->pos(), QPoint(300, 250));

    form->action("RorgansiserlesPostit1")->trigger();
    const int top = form->geometry().top() + 10, step = zep::ui::kPostitHeight - zep::ui::kPostitContentHeight + 20;
    EXPECT_EQ(a->pos(), QPoint(right - zep::ui::kPostitWidth, top));
    EXPECT_EQ(b->pos(), QPoint(right - zep::ui::kPostitWidth, top + step));

    // Cacher/Afficher: hides the named notes, then shows them again.
    form->action("Afficherlespostit1")->trigger();
    EXPECT_FALSE(a->isVisible());
    EXPECT_FALSE(b->isVisible());
    form->action("Afficherlespostit1")->trigger();
    EXPECT_TRUE(a->isVisible());
    EXPECT_TRUE(b->isVisible());
}

TEST_F(PostitTest, TheEditorsFormattingSurvivesItsRtf)
{
    Tfpostit* from = create();
    from->jdate->setText(QStringLiteral("A"));
    QTextCursor c(from->re->document());
    auto insert = [&](const QString& text, auto mod) {
        QTextCharFormat f;
        mod(f);
        c.insertText(text, f);
    };
    insert(QStringLiteral("normal "), [](QTextCharFormat&) {});
    insert(QStringLiteral("gras"), [](QTextCharFormat& f) { f.setFontWeight(QFont::Bold); });
    insert(QStringLiteral(" italique\tsouligné"), [](QTextCharFormat& f) {
        f.setFontItalic(true);
        f.setFontUnderline(true);
    });
    insert(QString(QChar::LineSeparator) + QStringLiteral("barré rouge"), [](QTextCharFormat& f) {
        f.setFontStrikeOut(true);
        f.setForeground(QColor(200, 0, 0));
    });
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    c.insertBlock(right);
    insert(QStringLiteral("Courier 14 { } \\ € Ω"), [](QTextCharFormat& f) {
        f.setFontFamilies({QStringLiteral("Courier New")});
        f.setFontPointSize(14);
    });
    c.insertBlock(QTextBlockFormat());

    Tfpostit* to = create();
    to->loadRtf(from->rtf());
    EXPECT_EQ(zep::ui::fromDocument(*to->re->document()), zep::ui::fromDocument(*from->re->document())) << from->rtf();
    EXPECT_EQ(to->re->toPlainText(), from->re->toPlainText());
}

} // namespace
