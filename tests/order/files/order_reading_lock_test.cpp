// A reading shows its messages once it has given up the order's lock: an
// operator reading one keeps no other instance's save of the order waiting.

#include "TestSupport.h"

#include "common/Paths.h"
#include "order/files/OrderFiles.h"
#include "tests/support/OrderGen.h"
#include "tests/support/OtherProcess.h"

#include <gtest/gtest.h>

#include <QScopedValueRollback>

#include <chrono>

using namespace velto;
using namespace velto::test;
using namespace std::chrono_literals;

namespace {

// Answers a message only once another process has saved the order (told by
// the byte it sends back: 'y' saved, 'n' refused).
struct AnswerAfterTheOtherSave : TOrderUi {
    explicit AnswerAfterTheOtherSave(OtherProcess& Saver) : saver(Saver) {}
    int MessageBox(const std::string& Text, const std::string&, int) override
    {
        texts.push_back(Text);
        saver.tell('s');
        saver.listen(saved);
        return IdOk;
    }
    OtherProcess& saver;
    std::vector<std::string> texts;
    char saved = 0;
};

} // namespace

TEST(OrderReadingLock, AnotherInstanceSavesTheOrderWhileTheReadingsMessageIsUp)
{
    const std::string header = "\"Zuta2000\" 1 \"Eiche\" 190 \"\" 100 e\r\nA 0 e\r\nF\r\nF\r\n";
    struct Case {
        const char* why;
        std::string order;   // A.S01
        bool collective;     // read as the member of collective order S
    } const cases[] = {
        {"an order its reader refuses", header + "E 1\r\n\"Zuta2000\" 1 \"Buche\" 190 \"\" 100 e\r\nE 2\r\n", false},
        {"the member of a collective order with a number beyond 32 bits", header + "E 1 3000000000\r\n", true},
    };
    for (const Case& c : cases) {
        TempFolder t;
        const QScopedValueRollback folder(Stucklistenpfad, t.path());
        writeBytes(t.file("A.S01"), c.order);
        writeBytes(t.file("S.S00"), "\"Zuta2000\" 1 \"---\" 0 \"\" 100 e\r\nA 1 e\r\nLA \"A.S01\" M\"Eiche\" N\"\" e\r\n");
        // The other instance saves the order when told, waiting for the
        // order's lock a moment only.
        OtherProcess saver([&](OtherProcess& P) {
            setOrderLockWait(300ms);
            char go = 0;
            if (!P.hear(go))
                return 2;
            TOrderDoc other;
            fillOrder(other, 3, 1, 7);
            P.say(SaveOrderFile(other, t.file("A.S01"), nullptr) ? 'y' : 'n');
            return 0;
        });
        AnswerAfterTheOtherSave ui(saver);
        TOrderDoc doc;
        if (c.collective)
            EXPECT_TRUE(LoadOrderFile(doc, t.file("S.S00"), true, &ui)) << c.why;
        else
            EXPECT_FALSE(OpenOrderFiles(doc, t.file("A.S01"), &ui)) << c.why;
        EXPECT_EQ(ui.texts.size(), 1u) << c.why;
        EXPECT_EQ(ui.saved, 'y') << c.why << ": the other instance's save waited for the reading";
        EXPECT_EQ(saver.finish(), 0) << c.why;
        doc.ReleaseFile();
        // The order on disk is the other instance's.
        TOrderDoc saved;
        ASSERT_TRUE(OpenOrderFiles(saved, t.file("A.S01"), nullptr)) << c.why;
        EXPECT_EQ(orderVersion(saved, 3, 1), 7) << c.why;
    }
}
