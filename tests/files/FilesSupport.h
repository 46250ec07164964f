// Helpers of the file-layer tests: a temporary folder, a snapshot of a
// folder tree as it stands (links, pipes and folders included, never
// followed) and a call that must not wait.
#pragma once

#include "tests/support/FileBytes.h"
#include "tests/support/TempFolder.h"

#include "tests/support/OrderGen.h"
#include "tests/support/RecordingUi.h"

#include "common/Defaults.h"
#include "order/files/OrderFiles.h"
#include "order/files/OrderUi.h"
#include "platform/FileLock.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <fcntl.h>
#include <functional>
#include <future>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <dirent.h>

namespace velto::test {

// Every entry under Folder by its path below it: a plain file by its bytes,
// a link by its target, a folder, a pipe. Links are not followed.
inline void snapshotInto(const std::string& Folder, const std::string& Prefix, std::map<std::string, std::string>& Out)
{
    DIR* d = ::opendir(Folder.c_str());
    if (!d)
        return;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string path = Folder + name;
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0)
            continue;
        if (S_ISREG(st.st_mode)) {
            Out[Prefix + name] = "file:" + readBytes(path);
        } else if (S_ISLNK(st.st_mode)) {
            char buf[4096];
            const ssize_t n = ::readlink(path.c_str(), buf, sizeof buf);
            Out[Prefix + name] = "link:" + std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
        } else if (S_ISDIR(st.st_mode)) {
            Out[Prefix + name] = "folder";
            snapshotInto(path + "/", Prefix + name + "/", Out);
        } else {
            Out[Prefix + name] = "other";
        }
    }
    ::closedir(d);
}

inline std::map<std::string, std::string> snapshot(const std::string& Folder)
{
    std::map<std::string, std::string> out;
    snapshotInto(Folder, "", out);
    return out;
}

// The entries of Folder whose names begin with a dot: what the safe
// writers and the order's lock leave beside the files.
inline std::vector<std::string> hiddenEntries(const std::string& Folder)
{
    std::vector<std::string> out;
    for (const auto& [name, what] : snapshot(Folder))
        if (name[0] == '.')
            out.push_back(name);
    return out;
}

// Runs Work and says whether it ended within Limit. A call that waits on one
// of Pipes (opened for reading, waiting for a writer) is released by opening
// the pipe for writing, so that the test itself ends.
inline bool endsWithoutWaiting(const std::function<void()>& Work, const std::vector<std::string>& Pipes,
                               std::chrono::seconds Limit = std::chrono::seconds(20))
{
    auto done = std::async(std::launch::async, Work);
    if (done.wait_for(Limit) == std::future_status::ready)
        return true;
    while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
        for (const std::string& p : Pipes)
            if (const int fd = ::open(p.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0)
                ::close(fd);
    return false;
}

// Runs Work on this thread (windows live here) and says whether it ended
// within Limit. A call that waits on one of Pipes for a writer is released
// by a helper thread that opens the pipe for writing once Limit has
// passed, so that the test itself ends.
inline bool returnsAtOnce(const std::function<void()>& Work, const std::vector<std::string>& Pipes,
                          std::chrono::seconds Limit = std::chrono::seconds(10))
{
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::thread release([&] {
        std::unique_lock lock(m);
        if (cv.wait_for(lock, Limit, [&] { return done; }))
            return;
        while (!done) {
            for (const std::string& p : Pipes)
                if (const int fd = ::open(p.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0)
                    ::close(fd);
            cv.wait_for(lock, std::chrono::milliseconds(50), [&] { return done; });
        }
    });
    const auto start = std::chrono::steady_clock::now();
    Work();
    const bool inTime = std::chrono::steady_clock::now() - start < Limit;
    {
        std::lock_guard lock(m);
        done = true;
    }
    cv.notify_all();
    release.join();
    return inTime;
}

// Call runs in a thread of its own, as a second save or reading of an
// order would: waits() returns once it waits for a lock that another
// process holds (true) or once it has ended without waiting (false), so
// that the test lets the other process go on only then. The calls of this
// process that wait for a lock meanwhile are the call's own.
class CallAtTheLock {
public:
    explicit CallAtTheLock(std::function<bool()> Call)
        : hook_([this](const std::string&) { settle(true); })
    {
        result_ = std::async(std::launch::async, [this, Call] {
            const bool r = Call();
            settle(false);
            return r;
        });
    }
    bool waits() { return settled_.get(); }
    // What the call returned, once it has ended.
    bool result() { return result_.get(); }

private:
    void settle(bool Waits)
    {
        std::call_once(once_, [&] { waits_.set_value(Waits); });
    }
    std::promise<bool> waits_;
    std::future<bool> settled_ = waits_.get_future();
    std::once_flag once_;
    LockWaitHook hook_;
    std::future<bool> result_;
};

// Appends a material record (NC base name NcName) and one row of it (one
// piece of 500 x 300 mm designated Teilbez) to Doc; the row.
inline TSTKL& addMaterialRow(TOrderDoc& Doc, const std::string& Material, const std::string& NcName,
                             const std::string& Teilbez)
{
    auto m = std::make_unique<TMOrd>();
    m->Material = Material;
    m->NCName = NcName;
    Doc.Ord.Materialien.push_back(std::move(m));
    auto e = std::make_unique<TSTKL>();
    InitSTKL(*e);
    e->Nr = static_cast<int>(Doc.Ord.Elemente.size()) + 1;
    e->Plakb = Material;
    e->Teilbez = Teilbez;
    e->stuck = 1;
    e->Zuslange = Currency::fromInt(500);
    e->Zusbreite = Currency::fromInt(300);
    Doc.Ord.Elemente.push_back(std::move(e));
    return *Doc.Ord.Elemente.back();
}

// Saves version Version of a generated order (test::fillOrder) of Rows
// rows over Materials materials.
inline bool saveGeneratedOrder(const std::string& Order, int Version, int Materials, int Rows, TOrderUi* Ui = nullptr)
{
    TOrderDoc doc;
    test::fillOrder(doc, Rows, Materials, Version);
    return SaveOrderFile(doc, Order, Ui);
}

// The version of a generated order on disk when every file of it is of
// that one save (its rows, its materials, every value); -1 otherwise.
inline int wholeOrderVersion(const std::string& Order, int Materials, int Rows)
{
    TOrderDoc doc;
    if (!OpenOrderFiles(doc, Order, nullptr))
        return -1;
    return test::orderVersion(doc, Rows, Materials);
}

} // namespace velto::test
