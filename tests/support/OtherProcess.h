// Another process, as a second instance of the program is one: the work
// runs in a forked child, which talks with the test one byte at a time.
#pragma once

#include <functional>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velto::test {

class OtherProcess {
public:
    // Work runs in the child; its result is the child's exit code. The
    // child ends after a minute at the latest, whatever the test does.
    explicit OtherProcess(const std::function<int(OtherProcess&)>& Work)
    {
        if (::pipe(toChild_) != 0 || ::pipe(fromChild_) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(toChild_[1]);
            ::close(fromChild_[0]);
            ::alarm(60);
            ::_exit(Work(*this));
        }
        ::close(toChild_[0]);
        ::close(fromChild_[1]);
    }
    ~OtherProcess() { finish(); }
    OtherProcess(const OtherProcess&) = delete;
    OtherProcess& operator=(const OtherProcess&) = delete;

    bool started() const { return pid_ > 0; }

    // In the child: one byte to the test; waiting for one from it (false
    // when the test has ended its side).
    void say(char C) { (void)!::write(fromChild_[1], &C, 1); }
    bool hear(char& C) { return ::read(toChild_[0], &C, 1) == 1; }

    // In the test: one byte to the child; waiting for one from it, at most
    // TimeoutMs (false when none came).
    void tell(char C) { (void)!::write(toChild_[1], &C, 1); }
    bool listen(char& C, int TimeoutMs = 20000)
    {
        pollfd p{fromChild_[0], POLLIN, 0};
        return ::poll(&p, 1, TimeoutMs) == 1 && ::read(fromChild_[0], &C, 1) == 1;
    }
    // Ends the test's side and waits for the child: its exit code, -1 when
    // it did not exit by itself (or never started).
    int finish()
    {
        if (pid_ <= 0)
            return code_;
        ::close(toChild_[1]);
        ::close(fromChild_[0]);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return code_;
    }
private:
    pid_t pid_ = -1;
    int toChild_[2] = {-1, -1};
    int fromChild_[2] = {-1, -1};
    int code_ = -1;
};

} // namespace velto::test
