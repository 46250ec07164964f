// The kernel binding against stand-in kernels (tests/run/fake) and the real
// library: loading, the message procedure's send and post meaning, the
// restart after an idle kernel, and shutdown while the worker waits.
#include "order/run/OptiHandle.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

using namespace velto;

namespace {

std::string fakeDir(const char* flavour) { return std::string(FAKE_KALVI_DIR) + "/" + flavour; }

struct Recorder {
    std::vector<int> percents;
    int results = 0;
    const TOptiErgebins* result = nullptr;
    std::thread::id progressThread, resultThread;

    void attach(TOptiHandle& h, TOptiControl& c)
    {
        h.OnProgress = [this, &c](TOptiHandle*) {
            percents.push_back(c.Prozent);
            progressThread = std::this_thread::get_id();
        };
        h.OnResult = [this](TOptiHandle*, const TOptiErgebins* r) {
            ++results;
            result = r;
            resultThread = std::this_thread::get_id();
        };
    }
};

} // namespace

TEST(OptiHandle, NotReadyWithoutLibraryOrWithMissingExport)
{
    QTemporaryDir empty;
    TOptiHandle none(empty.path().toStdString());
    EXPECT_FALSE(none.Ready);
    EXPECT_EQ(none.LibHandle, nullptr);
    EXPECT_EQ(none.Thread, nullptr);

    TOptiHandle two(fakeDir("two"));
    EXPECT_FALSE(two.Ready);
    EXPECT_NE(two.LibHandle, nullptr); // loaded, unloaded by the destructor
    EXPECT_EQ(two.FnFree, nullptr);
    EXPECT_EQ(two.Thread, nullptr);

    TOptiControl c{};
    TOptiDat j{};
    EXPECT_FALSE(none.Start(&c, &j));

    // A relative folder never makes the loader search elsewhere.
    TOptiHandle relative("bin");
    EXPECT_FALSE(relative.Ready);
    EXPECT_EQ(relative.LibHandle, nullptr);
}

TEST(OptiHandle, ProgressIsHandledBeforeTheWorkerGoesOnAndResultComesOnce)
{
    TOptiHandle h(fakeDir("ok"));
    ASSERT_TRUE(h.Ready) << h.LoadError;
    TOptiControl c{};
    TOptiDat j{};
    j.Strategien = 1;
    Recorder r;
    r.attach(h, c);
    ASSERT_TRUE(h.Start(&c, &j));
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.results == 1; }, 60000));
    // Each progress was handled while the worker waited, so each handler saw
    // its own percentage; WParam 2 was ignored, 0x10001 counted as progress.
    EXPECT_EQ(r.percents, (std::vector<int>{33, 66, 100, 100}));
    EXPECT_EQ(r.progressThread, std::this_thread::get_id());
    EXPECT_EQ(r.resultThread, std::this_thread::get_id());
    ASSERT_NE(r.result, nullptr);
    EXPECT_EQ(r.result->Status, 1);
    // No second result arrives.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(r.results, 1);
}

TEST(OptiHandle, WndMethodUsesTheLowSixteenBitsAndIgnoresOtherMessages)
{
    TOptiHandle h(fakeDir("ok"));
    int progress = 0, results = 0;
    h.OnProgress = [&](TOptiHandle* s) {
        EXPECT_EQ(s, &h);
        ++progress;
    };
    h.WndMethod(WM_OPTI, 2, 0);
    h.WndMethod(WM_OPTI + 1, OPTI_PROGRESS, 0);
    h.WndMethod(WM_OPTI, 0x20001, 0);
    h.WndMethod(WM_OPTI, 0x30000, 0); // a result without OnResult: nothing
    EXPECT_EQ(progress, 1);
    h.OnResult = [&](TOptiHandle*, const TOptiErgebins* r) {
        EXPECT_EQ(r, nullptr);
        ++results;
    };
    h.WndMethod(WM_OPTI, 0x30000, 0);
    EXPECT_EQ(results, 1);
}

TEST(OptiHandle, StartThatFindsAnIdleKernelRecreatesItOnce)
{
    TOptiHandle h(fakeDir("retry"));
    ASSERT_TRUE(h.Ready) << h.LoadError;
    TOptiControl c{};
    TOptiDat j{};
    j.Strategien = 1;
    Recorder r;
    r.attach(h, c);
    ASSERT_TRUE(h.Start(&c, &j));
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.results == 1; }, 60000));
    EXPECT_EQ(r.result->Dauer, 2); // a second kernel object ran the job
}

TEST(OptiHandle, FreeingWhileTheWorkerWaitsForProgressNeitherBlocksNorDeliversLater)
{
    TOptiControl c{};
    TOptiDat j{};
    j.Strategien = 2;
    int results = 0;
    {
        TOptiHandle h(fakeDir("ok"));
        ASSERT_TRUE(h.Ready);
        h.OnResult = [&](TOptiHandle*, const TOptiErgebins*) { ++results; };
        ASSERT_TRUE(h.Start(&c, &j));
        // The worker sends its first progress and waits for it to be
        // handled; the event loop does not run. The destructor must still
        // come back.
        using TWaitProgress = int32_t (*)(void*, int32_t);
        const auto waitProgress = reinterpret_cast<TWaitProgress>(dlsym(h.LibHandle, "FakeKalviWaitProgress"));
        ASSERT_NE(waitProgress, nullptr);
        ASSERT_EQ(waitProgress(h.Thread, 60000), 1);
    }
    // The result the worker posted on its way out went with the receiver.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(results, 0);
}

TEST(OptiHandle, RealKernelLibraryBindsAndAnswersAJob)
{
    TOptiHandle h(VELTO_BIN_DIR);
    ASSERT_TRUE(h.Ready) << h.LoadError;
    TOptiControl c{};
    TOptiDat j{};
    j.Strategien = 1;
    j.Modus = 7;
    j.Serienteiler = 1;
    Recorder r;
    r.attach(h, c);
    ASSERT_TRUE(h.Start(&c, &j)); // an empty job: the kernel answers at once
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.results == 1; }, 60000));
    ASSERT_NE(r.result, nullptr);
    EXPECT_LE(r.result->Status, 1);
}
