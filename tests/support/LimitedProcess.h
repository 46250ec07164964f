// Work run in a child process that is given only so much address space, as
// a workshop computer gives a program (1.5 GB): whether it ends, or runs
// out of memory. The sanitizers reserve more address space than that:
// callers skip such tests under them.
#pragma once

#include <cstddef>
#include <functional>
#include <new>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velto::test {

inline constexpr std::size_t WorkshopAddressSpace = std::size_t{1536} << 20;

// The exit codes of RunInAddressSpace besides Work's own.
enum : int {
    EndedBySignal = -1,
    NoLimit = 2,     // the limit could not be set
    OutOfMemory = 4, // Work threw std::bad_alloc
};

// Runs Work in a child given Bytes of address space: Work's result (keep it
// to 0, 1 or 3), or one of the codes above.
inline int RunInAddressSpace(std::size_t Bytes, const std::function<int()>& Work)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        const rlimit limit{Bytes, Bytes};
        if (::setrlimit(RLIMIT_AS, &limit) != 0)
            ::_exit(NoLimit);
        try {
            ::_exit(Work());
        } catch (const std::bad_alloc&) {
            ::_exit(OutOfMemory);
        }
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return EndedBySignal;
    return WEXITSTATUS(status);
}

} // namespace velto::test
