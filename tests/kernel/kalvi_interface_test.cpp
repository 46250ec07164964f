// The library as the program sees it: dlopen of build/bin/libKalvi.so, the
// three names bound, jobs started through the exports, results received
// through the message procedure.
#include "tests/support/kernel/KalviLib.h"
#include "tests/support/kernel/TestJob.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <thread>

using namespace kalvitest;
using namespace std::chrono_literals;

namespace {

class KalviInterface : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string err;
        ASSERT_TRUE(lib.Load(VELTO_BIN_DIR "/libKalvi.so", &err)) << err;
        log.Control = &control;
        lib.Create(&thread, &MessageLog::Proc, &log);
        ASSERT_NE(thread, nullptr);
    }
    void TearDown() override
    {
        if (thread)
            lib.Free(thread);
    }
    // Starts the job and waits for its one result.
    const TOptiErgebins& Run(TestJob& job)
    {
        EXPECT_NE(lib.Start(thread, &control, job.Bind()), 0);
        EXPECT_TRUE(log.WaitResult(10s));
        return *log.Result;
    }
    KalviLib lib;
    MessageLog log;
    TOptiControl control{};
    void* thread = nullptr;
};

TEST_F(KalviInterface, OnlyTheThreeEntryPointsAreVisible)
{
    void* h = dlopen(VELTO_BIN_DIR "/libKalvi.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(h, nullptr);
    // Internal routines stay hidden (hidden visibility for all but the exports).
    EXPECT_EQ(dlsym(h, "_ZN5kalvi11StrategyForEi"), nullptr);
    EXPECT_EQ(dlsym(h, "_ZN5kalvi9CountsGcdERKSt6vectorIiSaIiEEi"), nullptr);
    EXPECT_NE(dlsym(h, "KalviStart"), nullptr);
    dlclose(h);
}

TEST_F(KalviInterface, EmptyJobFinishesWithOneResultAndNoProgress)
{
    TestJob job;
    job.AddBoard(28000, 20700);
    const TOptiErgebins& r = Run(job);
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Code, 0);
    EXPECT_EQ(r.Plane.Count, 0);
    EXPECT_EQ(r.Reserved40, 0);
    EXPECT_EQ(VersionText(r), "QVR V1.0.1.27 02-10-2008");
    EXPECT_EQ(r.Version[0], 24);
    EXPECT_GE(r.Dauer, 0);
    lib.Free(thread);   // the worker ends: no message can follow
    thread = nullptr;
    EXPECT_EQ(log.Results, 1);
    EXPECT_EQ(log.Progress, 0);
}

TEST_F(KalviInterface, PartTooLargeForEveryBoardGivesCodeMinus3)
{
    TestJob job;
    job.AddBoard(2000, 1000);
    job.AddPart(3000, 900, 2);
    const TOptiErgebins& r = Run(job);
    EXPECT_EQ(r.Status, -1);
    EXPECT_EQ(r.Code, -3);
    EXPECT_EQ(r.Plane.Count, 0);
}

TEST_F(KalviInterface, NoStockLeftGivesCodeMinus2)
{
    TestJob job;
    job.AddBoard(2000, 1000, /*bestand*/ 0);
    job.AddPart(500, 400, 2);
    const TOptiErgebins& r = Run(job);
    EXPECT_EQ(r.Status, -1);
    EXPECT_EQ(r.Code, -2);
}

TEST_F(KalviInterface, InvalidStartsStartNothing)
{
    TestJob job;
    job.AddBoard(2000, 1000);
    EXPECT_EQ(lib.Start(nullptr, &control, job.Bind()), 0);
    EXPECT_EQ(lib.Start(thread, nullptr, job.Bind()), 0);
    EXPECT_EQ(lib.Start(thread, &control, nullptr), 0);
    EXPECT_FALSE(log.WaitResult(200ms));
    // The object still takes a proper job afterwards.
    EXPECT_EQ(Run(job).Code, 0);
}

TEST_F(KalviInterface, JobRecordIsNormalisedAndCountsWrittenBack)
{
    TestJob job;
    job.Dat.Schnittbreite = 40;
    job.Dat.Strategien = 0;
    job.AddBoard(28000, 20700, 5, 0);   // type 0 goes last
    job.AddBoard(28000, 20700, 5, 1);
    job.AddPart(500, 300, 2);
    job.AddPart(300, 500, 3);           // merges with the first once turned
    const TOptiErgebins& r = Run(job);
    EXPECT_EQ(job.Dat.Strategien, 1);
    EXPECT_EQ(job.Platten[0].Typ, 1);
    EXPECT_EQ(job.Platten[1].Typ, 0);
    EXPECT_EQ(job.Teile[0].Lange, 540);
    EXPECT_EQ(job.Teile[1].Zahlindex, 0);
    EXPECT_EQ(job.Platten[0].Bestand, 5);   // the caller's stock is never changed
    (void)r;
}

TEST_F(KalviInterface, FreeingAnIdleOrFreshObjectReturnsAtOnce)
{
    for (int i = 0; i < 5; ++i) {
        void* t = nullptr;
        lib.Create(&t, nullptr, nullptr);
        ASSERT_NE(t, nullptr);
        const auto start = std::chrono::steady_clock::now();
        lib.Free(t);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    }
    lib.Create(nullptr, nullptr, nullptr);   // no place to store the object: nothing happens
    lib.Free(nullptr);
}

} // namespace
