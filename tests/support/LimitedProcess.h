// Work run in a child process inside the address space a workshop computer
// gives a program (1.5 GB): whether it ends or runs out of memory, and the
// memory it added at its peak. The sanitizers reserve terabytes of address
// space, so that no such limit can be set: tests skip under them.
#pragma once

#include "tests/support/BenchSupport.h"

#include <functional>
#include <new>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velto::test {

constexpr bool UnderSanitizers =
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    true;
#else
    false;
#endif

// How Work ended in such a child: its exit code (keep it to 0, 1 or 3;
// 2: no limit could be set, 4: it ran out of memory, -1: it ended by a
// signal) and the memory it added at its peak.
struct ChildEnd {
    int code = -1;
    long addedMB = -1;
};

inline ChildEnd inside1_5GB(const std::function<int()>& Work)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        const rlimit limit{1536ull << 20, 1536ull << 20};
        if (::setrlimit(RLIMIT_AS, &limit) != 0)
            ::_exit(2);
        const long before = bench::statusKiB("VmRSS");
        int code = 0;
        try {
            code = Work();
        } catch (const std::bad_alloc&) {
            code = 4;
        }
        const long added = (bench::statusKiB("VmHWM") - before) / 1024;
        (void)!::write(pipeFds[1], &added, sizeof added);
        ::_exit(code);
    }
    ::close(pipeFds[1]);
    ChildEnd end;
    long added = -1;
    if (::read(pipeFds[0], &added, sizeof added) == sizeof added)
        end.addedMB = added;
    ::close(pipeFds[0]);
    int status = 0;
    if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        end.code = WEXITSTATUS(status);
    return end;
}

} // namespace velto::test
