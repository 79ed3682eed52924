#include "fixture.h"

#include "zep/ui/Usysreq.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zeptest {

namespace fs = std::filesystem;

void ensureApp()
{
    if (QApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "zepui_tests";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);
}

std::array<uint8_t, 256> hostTable()
{
    std::array<uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[i] = uint8_t(i);
    auto range = [&](int host, const char* pc) {
        for (int i = 0; pc[i]; ++i)
            t[host + i] = uint8_t(pc[i]);
    };
    t[0x40] = ' ';
    range(0x81, "abcdefghi");
    range(0x91, "jklmnopqr");
    range(0xA2, "stuvwxyz");
    range(0xC1, "ABCDEFGHI");
    range(0xD1, "JKLMNOPQR");
    range(0xE2, "STUVWXYZ");
    range(0xF0, "0123456789");
    t[0x4B] = '.';
    t[0x6B] = ',';
    t[0x7A] = ':';
    t[0x60] = '-';
    t[0x61] = '/';
    t[0x7E] = '='; // swapped with the identity place of '=', an attribute byte
    t[0x3D] = '~';
    return t;
}

Bytes ebcdic(const std::string& text)
{
    auto t = hostTable();
    Bytes out;
    // The highest host byte of a character, as the inverse table keeps it.
    for (char c : text)
        for (int i = 255; i >= 0x40; --i)
            if (t[i] == uint8_t(c)) {
                out.push_back(uint8_t(i));
                break;
            }
    return out;
}

Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes entryForm()
{
    return cat({
        {0x04, 0x40},                         // CLEAR UNIT
        {0x04, 0x11, 0x00, 0x08},             // WTD
        {0x11, 0x01, 0x02, 0x22}, ebcdic("SAISIE COMMANDE"),
        {0x11, 0x05, 0x02, 0x20}, ebcdic("Code"),
        {0x11, 0x05, 0x09, 0x1D, 0x40, 0x00, 0x24, 0x00, 0x03}, // alphanumeric, length 3
        {0x11, 0x05, 0x0D, 0x20},
        {0x11, 0x06, 0x01, 0x1D, 0x43, 0x00, 0x24, 0x00, 0x02}, // numeric only, length 2
        {0x11, 0x06, 0x04, 0x20},
        {0x11, 0x07, 0x01, 0x1D, 0x40, 0x05, 0x24, 0x00, 0x05}, // right-adjust zero fill, length 5
        {0x11, 0x07, 0x07, 0x20},
        {0x13, 0x05, 0x0A},                   // IC
        {0x04, 0x52, 0x00, 0x00},             // READ MDT FIELDS
    });
}

void clickCell(zep::ui::ScreenView* view, zep::core::Cell cell, bool twice)
{
    const QPointF at = view->cellRect(cell.row, cell.col).center();
    auto send = [&](QEvent::Type type, Qt::MouseButtons held) {
        QMouseEvent e(type, at, view->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(view, &e);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    if (twice) {
        send(QEvent::MouseButtonDblClick, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
    }
}

void SessionFixture::SetUp()
{
    ensureApp();
    dir = fs::temp_directory_path()
          / ("zepui_" + std::to_string(::getpid()) + "_"
             + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The user's own settings (key map, sealing key) stay inside the test.
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
    // So do the host's files and the session folders.
    setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
    unsetenv("XDG_RUNTIME_DIR");
    state.programFolder = dir.string();
    state.programPath = (dir / "zep").string();
    zep::ui::setMessageHook([this](const QString& caption, const QString& text) {
        messages.push_back(caption + "|" + text);
        return answer;
    });
    dialog = new zep::ui::Tfzep1(state);
    dialog->show();
}

void SessionFixture::startSession()
{
    int sv[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    host = hostlink::Connection(sv[1]);
    hostlink::TerminalSession s;
    s.link.conn = hostlink::Connection(sv[0]);
    s.link.brouillage = 0;
    s.link.tabhote = hostTable();
    hostlink::tabinverse(s.link.tabhote.data(), s.link.tabpc.data());
    s.hostText = "localhost";
    s.portText = "4400";
    s.dotted = "127.0.0.1";
    s.deviceName = "DSP01";
    s.titleLabel = "V 2.0.0";
    dialog->setEnabled(false);
    form = new zep::ui::Tzform(state, *dialog, std::move(s));
    form->FormCreate();
    ASSERT_TRUE(waitFor([&] { return form->receiveRunning(); }));
}

void SessionFixture::TearDown()
{
    if (form) {
        answer = QMessageBox::Yes;
        form->close();
        waitFor([&] { return form.isNull(); }, 5000);
    }
    host.close();
    delete dialog;
    dialog = nullptr;
    zep::ui::setMessageHook({});
    fs::remove_all(dir);
}

void SessionFixture::hostSends(uint8_t type, const Bytes& frame, bool withFrame)
{
    ASSERT_EQ(hostlink::envtrame(host, &type, 1, 0), 0);
    if (withFrame && (type == 0 || type == 5 || type == 3)) {
        Bytes copy = frame;
        ASSERT_EQ(hostlink::envtrame(host, copy.data(), int(copy.size()), 0), 0);
    }
}

std::optional<Bytes> SessionFixture::clientFrame(int ms)
{
    QDeadlineTimer deadline(ms);
    while (true) {
        pollfd p{host.fd(), POLLIN, 0};
        if (::poll(&p, 1, 0) == 1)
            break;
        if (deadline.hasExpired())
            return std::nullopt;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QTest::qSleep(2);
    }
    Bytes buf(hostlink::kMessageCapacity);
    int n = hostlink::rcvtrame(host, buf.data(), int(buf.size()), 0);
    if (n <= 0)
        return std::nullopt;
    buf.resize(std::size_t(n));
    return buf;
}

Bytes SessionFixture::clientRecord()
{
    auto type = clientFrame();
    EXPECT_TRUE(type.has_value());
    if (!type)
        return {};
    EXPECT_EQ(*type, Bytes{0x00});
    auto record = clientFrame();
    EXPECT_TRUE(record.has_value());
    return record.value_or(Bytes{});
}

void SessionFixture::showEntryForm()
{
    hostSends(0, entryForm());
    ASSERT_TRUE(waitFor([&] { return unlocked(); }));
}

void SessionFixture::ctrlKey(bool right)
{
    quint32 scan = right ? 105 : 37, vk = right ? 0xffe4 : 0xffe3;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier, scan, vk, 0);
    QApplication::sendEvent(form->view(), &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier, scan, vk, 0);
    QApplication::sendEvent(form->view(), &release);
}

uint8_t SessionFixture::hostCell(int row, int col)
{
    const auto& s = form->terminal().screen;
    return s.hostBuffer[std::size_t(s.offset(row, col))];
}

} // namespace zeptest
