// The main window's border is its sizing frame in office mode only.
#include "tests/support/AppFixture.h"

#include <QMouseEvent>

using namespace velto;
using namespace velto::testing;

namespace {

// Press on the right edge, drag it by Dx, release.
void DragRightEdge(QWidget& w, int Dx)
{
    const QPoint from(w.width() - 1, w.height() / 2);
    const QPoint g0 = w.mapToGlobal(from), g1 = g0 + QPoint(Dx, 0);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(from), QPointF(g0), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&w, &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(w.mapFromGlobal(g1)), QPointF(g1), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&w, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(w.mapFromGlobal(g1)), QPointF(g1), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &release);
}

} // namespace

TEST_F(AppTest, MainWindowBorderSizesInOfficeModeOnly)
{
    for (const bool office : {true, false}) {
        WriteIniInt("System", "OfficeMode", office ? 1 : 0, Konfig());
        WriteIniInt("MAIN", "Width", 700, Konfig());
        WriteIniInt("MAIN", "Height", 500, Konfig());
        WindowSized = false;
        TFormMain* w = Start();
        w->show();
        w->Timer2Timer(); // splash
        w->Timer2Timer(); // mode
        ASSERT_EQ(OfficeMode, office);
        EXPECT_EQ(w->Sizeable(), office);
        if (!office) {
            // Machine mode is maximised; even a normal window has no zones.
            w->showNormal();
            w->setGeometry(0, 0, 700, 500);
        }
        const QSize before = w->size();
        DragRightEdge(*w, 40);
        EXPECT_EQ(w->size(), office ? before + QSize(40, 0) : before) << (office ? "office" : "machine");
        delete main_;
        main_ = nullptr;
    }
}
