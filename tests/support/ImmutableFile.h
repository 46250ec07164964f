// A file made immutable for as long as the guard lives (root on a file
// system that has the flag): no rename, replacement or removal of it
// succeeds, the way a file another machine holds open on a share refuses
// them.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>

namespace velto::test {

class ImmutableFile {
public:
    explicit ImmutableFile(std::string path) : path_(std::move(path)) { made_ = setFlag(true); }
    ~ImmutableFile()
    {
        if (made_)
            setFlag(false);
    }
    ImmutableFile(const ImmutableFile&) = delete;
    ImmutableFile& operator=(const ImmutableFile&) = delete;

    // False where the flag could not be set: the file is as it was.
    bool made() const { return made_; }

private:
    bool setFlag(bool on) const
    {
        const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        int flags = 0;
        bool ok = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        if (fd >= 0)
            ::close(fd);
        return ok;
    }

    std::string path_;
    bool made_ = false;
};

} // namespace velto::test
