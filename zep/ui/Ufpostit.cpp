#include "Ufpostit.h"

#include "keyevents.h"
#include "messages.h"
#include "richtext.h"
#include "screenview.h"

#include "common/text.h"
#include "hostlink/frames.h"
#include "hostlink/protocol.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDate>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QValidator>
#include <QWindow>

namespace zep::ui {

namespace {

const QColor kContentColour(255, 255, 125);

// Typed names are upper case.
class UpperCase : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

// The pin of the drag handle.
QPixmap pinPicture()
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 90), 2));
    p.drawLine(QPointF(16, 18), QPointF(9, 29));
    p.setPen(QPen(QColor(120, 0, 0), 1));
    p.setBrush(QColor(210, 30, 30));
    p.drawEllipse(QRectF(10, 3, 14, 14));
    p.setBrush(QColor(255, 160, 160));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(13, 6, 5, 5));
    return pm;
}

// The font of the selection: family, size, style, effects and colour.
class FontDialog : public QDialog {
public:
    FontDialog(QWidget* parent, const QTextCharFormat& current) : QDialog(parent)
    {
        setWindowTitle(QStringLiteral("Police"));
        auto* form = new QFormLayout(this);
        QFont f = current.font();
        family_ = new QFontComboBox(this);
        family_->setCurrentFont(f);
        form->addRow(QStringLiteral("Police :"), family_);
        size_ = new QSpinBox(this);
        size_->setRange(1, 1000);
        size_->setValue(f.pointSize() > 0 ? f.pointSize() : 10);
        form->addRow(QStringLiteral("Taille :"), size_);
        bold_ = box(QStringLiteral("Gras"), f.bold(), form);
        italic_ = box(QStringLiteral("Italique"), f.italic(), form);
        underline_ = box(QStringLiteral("Souligné"), f.underline(), form);
        strike_ = box(QStringLiteral("Barré"), f.strikeOut(), form);
        colour_ = current.foreground().style() == Qt::NoBrush ? QColor(Qt::black) : current.foreground().color();
        auto* pick = new QPushButton(QStringLiteral("Couleur..."), this);
        connect(pick, &QPushButton::clicked, this, [this] {
            QColor c = QColorDialog::getColor(colour_, this, QStringLiteral("Couleur"));
            if (c.isValid())
                colour_ = c;
        });
        form->addRow(QStringLiteral("Couleur :"), pick);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        form->addRow(buttons);
    }

    QTextCharFormat chosen() const
    {
        QTextCharFormat f;
        f.setFontFamilies({family_->currentFont().family()});
        f.setFontPointSize(size_->value());
        f.setFontWeight(bold_->isChecked() ? QFont::Bold : QFont::Normal);
        f.setFontItalic(italic_->isChecked());
        f.setFontUnderline(underline_->isChecked());
        f.setFontStrikeOut(strike_->isChecked());
        f.setForeground(colour_);
        return f;
    }

private:
    QCheckBox* box(const QString& text, bool on, QFormLayout* form)
    {
        auto* b = new QCheckBox(text, this);
        b->setChecked(on);
        form->addRow(QString(), b);
        return b;
    }

    QFontComboBox* family_;
    QSpinBox* size_;
    QCheckBox *bold_, *italic_, *underline_, *strike_;
    QColor colour_;
};

QString fromPc(const std::string& s) { return QString::fromStdString(cp1252ToUtf8(s)); }
std::string toPc(const QString& s) { return utf8ToCp1252(s.toStdString()); }

} // namespace

core::DateOrder localeDateOrder()
{
    const QString f = QLocale().dateFormat(QLocale::ShortFormat);
    const qsizetype d = f.indexOf(QLatin1Char('d')), m = f.indexOf(QLatin1Char('M')), y = f.indexOf(QLatin1Char('y'));
    if (y >= 0 && y < m && y < d)
        return core::DateOrder::YearMonthDay;
    if (m >= 0 && m < d)
        return core::DateOrder::MonthDayYear;
    return core::DateOrder::DayMonthYear;
}

core::Date today()
{
    QDate d = QDate::currentDate();
    return {d.year(), d.month(), d.day()};
}

Tfpostit::Tfpostit(QWidget* session)
    : QWidget(session, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), session_(session)
{
    setObjectName("fpostit");
    setFixedSize(kPostitWidth, kPostitHeight);
    setAutoFillBackground(true);
    setMouseTracking(true);

    QFont courier(QStringLiteral("Courier New"));
    courier.setStyleHint(QFont::TypeWriter);

    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setGeometry(0, 0, 32, 32);
    Image1->setPixmap(pinPicture());
    Image1->setCursor(Qt::PointingHandCursor);

    jdate = new QLineEdit(this);
    jdate->setObjectName("jdate");
    jdate->setGeometry(35, 5, 150, 22);
    jdate->setToolTip(QStringLiteral("Nom du postit"));
    jdate->setMaxLength(hostlink::kFirstKeySize);
    jdate->setFont(courier);
    jdate->setValidator(new UpperCase(jdate));
    connect(jdate, &QLineEdit::textEdited, this, [this] { jdateChange(); });
    connect(jdate, &QLineEdit::editingFinished, this, [this] { jdate->setText(jdate->text().trimmed()); });

    jvdate = new QLineEdit(this);
    jvdate->setObjectName("jvdate");
    jvdate->setGeometry(187, 5, 65, 22);
    jvdate->setToolTip(QStringLiteral("Date du postit"));
    jvdate->setMaxLength(hostlink::kSecondKeySize);
    jvdate->setFont(courier);
    jvdate->setText(QString::fromLatin1(hostlink::kNoDate.data(), hostlink::kNoDate.size()));

    auto button = [this](const char* name, const QString& text, const QString& hint, int x, int y, int w) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(text);
        b->setToolTip(hint);
        b->setAutoRaise(true);
        b->setGeometry(x, y, w, 22);
        return b;
    };
    sb2 = button("sb2", QStringLiteral("Sav"), QStringLiteral("Sauvegarder le postit"), 259, 5, 30);
    sb3 = button("sb3", QStringLiteral("Del"), QStringLiteral("Supprimer le postit"), 290, 5, 30);
    sb1 = button("sb1", QStringLiteral("X"), QString(), 328, 8, 22);
    connect(sb2, &QToolButton::clicked, this, &Tfpostit::sb2Click);
    connect(sb3, &QToolButton::clicked, this, &Tfpostit::sb3Click);
    connect(sb1, &QToolButton::clicked, this, &Tfpostit::sb1Click);

    re = new QTextEdit(this);
    re->setObjectName("re");
    re->setGeometry(1, kPostitHeight - kPostitContentHeight, kPostitWidth - 2, kPostitContentHeight);
    re->setAcceptRichText(false);
    re->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette pal = re->palette();
    pal.setColor(QPalette::Base, kContentColour);
    pal.setColor(QPalette::Text, Qt::black);
    re->setPalette(pal);
    QFont content(QStringLiteral("Arial"));
    content.setPointSize(10);
    re->document()->setDefaultFont(content);
    connect(re, &QTextEdit::textChanged, this, [this] { reChange(); });

    sbtrans = new QScrollBar(Qt::Horizontal, this);
    sbtrans->setObjectName("sbtrans");
    sbtrans->setRange(kMinOpacity, kMaxOpacity);
    sbtrans->setValue(kMaxOpacity);
    sbtrans->setSingleStep(kOpacityStep);
    sbtrans->setPageStep(40);
    sbtrans->hide();
    connect(sbtrans, &QScrollBar::valueChanged, this, [this](int v) { sbtransChange(v); });

    pm1 = new QMenu(this);
    pm1->setObjectName("pm1");
    auto add = [this](QMenu* menu, const char* name, const QString& text, const QString& key, void (Tfpostit::*slot)()) {
        QAction* a = menu->addAction(text);
        a->setObjectName(name);
        a->setShortcut(QKeySequence(key));
        a->setShortcutContext(Qt::WindowShortcut);
        a->setShortcutVisibleInContextMenu(true);
        connect(a, &QAction::triggered, this, slot);
        addAction(a);
    };
    add(pm1, "Sauvegarder1", QStringLiteral("Sauvegarder"), QStringLiteral("Ctrl+S"), &Tfpostit::sb2Click);
    add(pm1, "Police1", QStringLiteral("Police"), QStringLiteral("Ctrl+P"), &Tfpostit::Police1Click);
    QMenu* alignment = pm1->addMenu(QStringLiteral("Alignement"));
    alignment->menuAction()->setObjectName("Alignement1");
    add(alignment, "Gauche1", QStringLiteral("Gauche"), QStringLiteral("Ctrl+G"), &Tfpostit::Gauche1Click);
    add(alignment, "Droit1", QStringLiteral("Droit"), QStringLiteral("Ctrl+D"), &Tfpostit::Droit1Click);
    add(alignment, "Centr1", QStringLiteral("Centré"), QStringLiteral("Ctrl+K"), &Tfpostit::Centr1Click);
    for (QWidget* w : std::initializer_list<QWidget*>{this, re, jdate}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint& pos) { pm1->popup(w->mapToGlobal(pos)); });
    }

    // Key preview, mouse movement and the drag handle.
    for (QWidget* w : findChildren<QWidget*>()) {
        w->installEventFilter(this);
        w->setMouseTracking(true);
    }
    re->viewport()->installEventFilter(this);
    re->viewport()->setMouseTracking(true);
}

std::string Tfpostit::name() const { return toPc(jdate->text().trimmed()); }
std::string Tfpostit::date() const { return toPc(jvdate->text()); }

std::string Tfpostit::rtf() const { return core::writeRtf(fromDocument(*re->document())); }

void Tfpostit::loadRtf(std::string_view rtf) { toDocument(core::readRtf(rtf), *re->document()); }

void Tfpostit::setHostKeys(const std::string& name, const std::string& date)
{
    jdate->setText(fromPc(name));
    jvdate->setText(fromPc(date));
    for (QLineEdit* e : {jdate, jvdate}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::ClickFocus);
    }
}

void Tfpostit::setHeld()
{
    jdate->setReadOnly(true);
    jvdate->setReadOnly(true);
}

void Tfpostit::colourKeys(std::optional<uint32_t> bgr)
{
    for (QLineEdit* e : {jdate, jvdate}) {
        QPalette pal = QApplication::palette(e);
        if (bgr)
            pal.setColor(QPalette::Base, fromBgr(*bgr));
        e->setPalette(pal);
        e->update();
    }
}

bool Tfpostit::dueToday() const
{
    const std::string d = date();
    if (trim(d) == hostlink::kNoDate)
        return false;
    auto parsed = core::parseShortDate(d, localeDateOrder(), today());
    return parsed && *parsed == today();
}

void Tfpostit::toggleMasked()
{
    if (!masked) {
        savedPos_ = pos();
        move(screenRect().x() + screenRect().width() - kMaskedStrip, y());
        masked = true;
    } else {
        move(savedPos_);
        masked = false;
    }
}

QRect Tfpostit::screenRect() const
{
    QScreen* sc = session_ && session_->screen() ? session_->screen() : QGuiApplication::primaryScreen();
    return sc ? sc->geometry() : QRect(0, 0, 1024, 768);
}

// ---- Buttons and menu ----

void Tfpostit::sb2Click()
{
    jdate->setText(jdate->text().trimmed());
    if (jdate->text().isEmpty()) {
        jdate->setFocus();
        return;
    }
    const QString d = jvdate->text().trimmed();
    if (d.isEmpty()) {
        jvdate->setFocus();
        return;
    }
    bool isDue = false;
    if (d != QLatin1String(hostlink::kNoDate.data(), hostlink::kNoDate.size())) {
        auto parsed = core::parseShortDate(toPc(d), localeDateOrder(), today());
        if (!parsed) {
            inform(this, QString::fromLatin1(kCaptionOh), QStringLiteral("'%1' n'est pas une date correcte").arg(d));
            jvdate->setFocus();
            return;
        }
        if (*parsed < today()) {
            jvdate->setFocus();
            return;
        }
        isDue = *parsed == today();
    }
    if (re->toPlainText().trimmed().isEmpty()) {
        re->setFocus();
        return;
    }
    // The host asks for the content later, in one message buffer: refuse now what cannot go.
    const std::size_t size = rtf().size();
    if (size > std::size_t(hostlink::kMessageCapacity)) {
        inform(this, QString::fromLatin1(kCaptionOh),
               QStringLiteral("Postit trop long : %1 octets une fois mis en forme, %2 au plus. "
                              "Raccourcissez-le ou allégez sa mise en forme.")
                   .arg(size)
                   .arg(hostlink::kMessageCapacity));
        re->setFocus();
        return;
    }
    due = isDue;
    if (request)
        request(hostlink::kPostitSave);
}

void Tfpostit::sb3Click()
{
    if (request)
        request(hostlink::kPostitDelete);
    jdate->clear();
    jvdate->setText(QString::fromLatin1(hostlink::kNoDate.data(), hostlink::kNoDate.size()));
    for (QLineEdit* e : {jdate, jvdate}) {
        e->setReadOnly(false);
        e->setFocusPolicy(Qt::StrongFocus);
    }
    colourKeys(std::nullopt);
    re->clear();
    due = false;
    jdate->setFocus();
    hide();
}

void Tfpostit::sb1Click() { hide(); }

void Tfpostit::Police1Click()
{
    QTextCursor cursor = re->textCursor();
    if (!cursor.hasSelection())
        return;
    QTextCharFormat current = cursor.charFormat();
    current.setFont(current.font().resolve(re->document()->defaultFont()));
    FontDialog fd(this, current);
    if (fd.exec() == QDialog::Accepted)
        cursor.mergeCharFormat(fd.chosen());
}

void Tfpostit::align(Qt::Alignment a)
{
    if (!re->textCursor().hasSelection())
        return;
    QTextBlockFormat f;
    f.setAlignment(a);
    re->textCursor().mergeBlockFormat(f);
}

void Tfpostit::Gauche1Click() { align(Qt::AlignLeft | Qt::AlignAbsolute); }
void Tfpostit::Droit1Click() { align(Qt::AlignRight | Qt::AlignAbsolute); }
void Tfpostit::Centr1Click() { align(Qt::AlignHCenter); }

// ---- Editing ----

void Tfpostit::jdateChange()
{
    // Leading blanks go at once, trailing ones when the field is left (so inner blanks can be typed).
    QString t = jdate->text();
    qsizetype lead = 0;
    while (lead < t.size() && t[lead].isSpace())
        ++lead;
    if (lead > 0) {
        int pos = jdate->cursorPosition();
        jdate->setText(t.mid(lead));
        jdate->setCursorPosition(std::max<qsizetype>(0, pos - lead));
    }
}

void Tfpostit::reChange() { colourKeys(std::nullopt); }

void Tfpostit::sbtransChange(int value) { setWindowOpacity(value / double(kMaxOpacity)); }

// ---- Keys, mouse, activation ----

bool Tfpostit::eventFilter(QObject* obj, QEvent* e)
{
    switch (e->type()) {
    case QEvent::KeyPress:
        return FormKeyDown(static_cast<QKeyEvent*>(e));
    case QEvent::KeyRelease:
        keyReleased(static_cast<QKeyEvent*>(e));
        return false;
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(e);
        emit pointerMoved(m->globalPosition().toPoint());
        if (obj == Image1 && dragging_ && (m->buttons() & Qt::LeftButton))
            move(m->globalPosition().toPoint() - dragOffset_);
        return false;
    }
    case QEvent::MouseButtonPress:
        if (obj == Image1) {
            auto* m = static_cast<QMouseEvent*>(e);
            // The window manager moves the note; where it cannot, the note follows the mouse.
            dragging_ = !(windowHandle() && windowHandle()->startSystemMove());
            dragOffset_ = m->globalPosition().toPoint() - pos();
            return true;
        }
        return false;
    case QEvent::MouseButtonRelease:
        if (obj == Image1)
            dragging_ = false;
        return false;
    default:
        return false;
    }
}

bool Tfpostit::FormKeyDown(QKeyEvent* e)
{
    const uint32_t side = keyCode(*e);
    if (side == core::key::ControlL)
        leftCtrl_ = true;
    if (side == core::key::AltL)
        leftAlt_ = true;
    const Qt::KeyboardModifiers mods = e->modifiers();
    if (leftCtrl_ && (mods & Qt::ControlModifier) && (mods & Qt::KeypadModifier)
        && (e->key() == Qt::Key_Plus || e->key() == Qt::Key_Minus)) {
        const int step = e->key() == Qt::Key_Plus ? kOpacityStep : -kOpacityStep;
        sbtrans->setValue(std::clamp(sbtrans->value() + step, kMinOpacity, kMaxOpacity));
        return true;
    }
    if (leftAlt_ && (mods & Qt::AltModifier)
        && (e->key() == Qt::Key_Left || e->key() == Qt::Key_Right || e->key() == Qt::Key_Up || e->key() == Qt::Key_Down)) {
        const QRect screen = screenRect();
        QPoint p = pos();
        switch (e->key()) {
        case Qt::Key_Right:
            if (p.x() + kPostitMoveStep < screen.width())
                p.rx() += kPostitMoveStep;
            break;
        case Qt::Key_Left:
            if (p.x() - kPostitMoveStep > -width())
                p.rx() -= kPostitMoveStep;
            break;
        case Qt::Key_Up:
            if (p.y() - kPostitMoveStep > -height())
                p.ry() -= kPostitMoveStep;
            break;
        default:
            if (p.y() + kPostitMoveStep <= screen.height())
                p.ry() += kPostitMoveStep;
            break;
        }
        move(p);
        return true;
    }
    return false;
}

void Tfpostit::keyReleased(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Control)
        leftCtrl_ = false;
    if (e->key() == Qt::Key_Alt)
        leftAlt_ = false;
}

void Tfpostit::mouseMoveEvent(QMouseEvent* e)
{
    emit pointerMoved(e->globalPosition().toPoint());
    QWidget::mouseMoveEvent(e);
}

void Tfpostit::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && !isActiveWindow())
        FormDeactivate();
}

void Tfpostit::FormDeactivate()
{
    // The session window takes the activation back when it is left to no window of
    // ours (a note hidden or closed); never from another program.
    QPointer<QWidget> session = session_;
    QTimer::singleShot(0, session_, [session] {
        if (session && session->isVisible() && QGuiApplication::applicationState() == Qt::ApplicationActive
            && QApplication::activeWindow() == nullptr)
            session->activateWindow();
    });
}

} // namespace zep::ui
