// The registrar's window: it works as soon as it shows, lists the steps, shows a failure
// in a message box, and closes.

#include "fixture.h"

#include "utilities/assocreg/Ufassocreg.h"

#include <QApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace assoctest {
namespace {

using zep::assocreg::Tfassocreg;

class Window : public PrivateDesktop {
protected:
    void SetUp() override
    {
        PrivateDesktop::SetUp();
        static int argc = 1;
        static char name[] = "assocreg_window_tests";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance())
            new QApplication(argc, argv);
    }

    // Shows the window and waits until it closes; a message box on the way is read and closed.
    void showAndWait(Tfassocreg& w)
    {
        QTimer boxes;
        QObject::connect(&boxes, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                boxTitle_ = box->windowTitle();
                boxText_ = box->text();
                box->accept();
            }
        });
        boxes.start(20);
        w.show();
        for (int i = 0; i < 3000 && w.isVisible(); ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_FALSE(w.isVisible()) << "the window stays open";
    }
    QString boxTitle_, boxText_;
};

TEST_F(Window, RegistersOnShowAndCloses)
{
    Tfassocreg w(places(makeProgramFolder("Zep prog")));
    EXPECT_EQ(w.size(), QSize(344, 239));
    showAndWait(w);
    EXPECT_TRUE(w.succeeded());
    EXPECT_TRUE(boxText_.isEmpty()) << boxText_.toStdString();
    EXPECT_EQ(w.lbetapes->count(), 7);
    EXPECT_EQ(output({"xdg-mime", "query", "default", "application/x-zep"}), "zep.desktop");
}

TEST_F(Window, AFailureIsShownBeforeClosing)
{
    fs::path prog = makeProgramFolder("prog");
    fs::remove(prog / "zep");
    Tfassocreg w(places(prog));
    showAndWait(w);
    EXPECT_FALSE(w.succeeded());
    EXPECT_EQ(boxTitle_, QString(" Erreur"));
    EXPECT_TRUE(boxText_.contains("Programme introuvable : " + QString::fromStdString((prog / "zep").string())))
        << boxText_.toStdString();
    EXPECT_EQ(w.lbetapes->count(), 1);
    EXPECT_FALSE(fs::exists(data_ / "applications"));
}

} // namespace
} // namespace assoctest
