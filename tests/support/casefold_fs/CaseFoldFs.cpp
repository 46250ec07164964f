// casefold_fs: a test tool that shows a folder the way a FAT or exFAT stick
// or a Windows share shows its files. Names are found without regard to
// letter case and keep the spelling they were created with:
//
//     casefold_fs [--fat | --no-rename-flags] [--inode-per-name] [--local-locks] [--ready-fd=N]
//                 <stored folder> <mount point>
//
// Everything is passed through to the stored folder, name by name:
// - A name is looked up one component at a time. The exact spelling wins;
//   otherwise the first stored name that differs only in the case of ASCII
//   letters or of the Latin-1 letters À..Þ / à..þ (UTF-8) is taken.
// - A new file, folder or link keeps the spelling it was created with. An
//   exclusive create (O_EXCL), mkdir, symlink, link and a rename with
//   RENAME_NOREPLACE fail with EEXIST on any spelling of an existing name.
// - A rename onto another spelling of an existing name replaces that file,
//   and the entry keeps its stored spelling: the target name is found
//   first and its entry reused, as the kernel's FAT driver does (other
//   file systems give the entry the new spelling). A rename of a file onto
//   another spelling of its own name changes its spelling, as every such
//   file system allows.
// - Inode numbers are the stored files' own, so two spellings of one file
//   have one device and inode. The kernel caches no names and no
//   attributes, so that no spelling ever meets a stale entry.
// - With --inode-per-name, as some FUSE folders and shares number files
//   (sshfs without use_ino, a share mounted with noserverino), each name as
//   it is asked for has an inode number of its own instead, handed out
//   anew at every mount: a file's second name (link) has another number
//   than its first, a renamed file takes the number of its new name, and
//   two spellings of one name have two numbers.
// - flock() locks the stored file: two spellings share their locks, and so
//   do two mounts of one stored folder, as a share whose server keeps the
//   locks. With --local-locks the kernel keeps each mount's locks for that
//   mount alone, as sshfs and a share mounted with local locks do: two
//   mounts of one stored folder (two workstations) never see each other's.
// - Requests are served one at a time, in the order they come. The kernel
//   sends the release of a closed file without waiting for it, and the
//   file's lock ends only with it; in order, the lock is free for whatever
//   comes after the close, as on a real folder. So a flock() that waits
//   for another holder would stall the folder: it is refused (EDEADLK),
//   and only trying (LOCK_NB) works as usual.
//
// --fat behaves like a FAT stick: link() fails with EPERM and a rename with
// RENAME_EXCHANGE with EINVAL; otherwise both work. --no-rename-flags
// behaves like a share whose server knows no rename flags: any rename with
// a flag (RENAME_NOREPLACE too) fails with EINVAL, links work. A flock()
// that waits works as usual with --local-locks. --ready-fd: "1" is
// written there once the folder is mounted. The tool ends on SIGTERM (and
// when the folder is unmounted) and unmounts on the way out.
#define FUSE_USE_VERSION 314
#include <fuse3/fuse.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <ctime>
#include <unistd.h>

namespace {

std::string storedRoot; // the stored folder, an absolute path
bool fatStick = false;
bool noRenameFlags = false;
bool inodePerName = false;
bool localLocks = false;
std::uint64_t inodeSalt = 0; // picked at every mount

unsigned char foldByte(unsigned char c, bool afterC3)
{
    if (afterC3) // À..Þ (C3 80..C3 9E, not × at C3 97) fold to à..þ
        return c >= 0x80 && c <= 0x9E && c != 0x97 ? c + 0x20 : c;
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

// Both spellings name one file. Case folding keeps the length of these
// letters, so the names are compared byte by byte.
bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    bool afterC3 = false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (foldByte(x, afterC3) != foldByte(y, afterC3))
            return false;
        afterC3 = x == 0xC3;
    }
    return true;
}

// The stored spelling of Name in Folder; false when no spelling is there.
bool storedSpelling(const std::string& folder, const std::string& name, std::string& stored)
{
    struct stat st;
    if (::lstat((folder + "/" + name).c_str(), &st) == 0) {
        stored = name;
        return true;
    }
    DIR* d = ::opendir(folder.c_str());
    if (!d)
        return false;
    bool found = false;
    while (const dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0 && sameName(e->d_name, name)) {
            stored = e->d_name;
            found = true;
            break;
        }
    }
    ::closedir(d);
    return found;
}

// A path of the folder as a stored path: each name that is there takes
// its stored spelling, a name that is not keeps its own.
struct Stored {
    std::string path;
    std::string folder;  // of the last name
    bool exists = false; // the last name is there in some spelling
};

Stored stored(const char* path)
{
    Stored s{storedRoot, storedRoot, true};
    std::string_view rest(path);
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string name(rest.substr(0, slash));
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (name.empty())
            continue;
        std::string spelling;
        s.folder = s.path;
        s.exists = storedSpelling(s.path, name, spelling);
        s.path += "/" + (s.exists ? spelling : name);
    }
    return s;
}

int result(int rc) { return rc < 0 ? -errno : 0; }

// The inode number of a name as asked for under --inode-per-name: a hash
// of the name and of this mount's salt (never 0 or 1, which the kernel
// keeps for itself).
ino_t numberOfName(const std::string& name)
{
    std::uint64_t h = 0xcbf29ce484222325ull ^ inodeSalt;
    for (const unsigned char c : name)
        h = (h ^ c) * 0x100000001b3ull;
    return static_cast<ino_t>(h < 2 ? h + 2 : h);
}

int fsGetattr(const char* path, struct stat* st, fuse_file_info* fi)
{
    if (!inodePerName)
        return result(fi ? ::fstat(static_cast<int>(fi->fh), st) : ::lstat(stored(path).path.c_str(), st));
    // The number of the name the file is reached by now; an open file that
    // has no name any more keeps its stored number, salted.
    if ((fi ? ::fstat(static_cast<int>(fi->fh), st) : ::lstat(stored(path).path.c_str(), st)) != 0)
        return -errno;
    st->st_ino = numberOfName(path ? std::string(path) : std::to_string(st->st_ino));
    return 0;
}

int fsAccess(const char* path, int mask) { return result(::access(stored(path).path.c_str(), mask)); }

int fsReadlink(const char* path, char* buf, size_t size)
{
    const ssize_t n = ::readlink(stored(path).path.c_str(), buf, size - 1);
    if (n < 0)
        return -errno;
    buf[n] = '\0';
    return 0;
}

int fsMkdir(const char* path, mode_t mode)
{
    const Stored s = stored(path);
    return s.exists ? -EEXIST : result(::mkdir(s.path.c_str(), mode));
}

int fsSymlink(const char* target, const char* path)
{
    const Stored s = stored(path);
    return s.exists ? -EEXIST : result(::symlink(target, s.path.c_str()));
}

int fsLink(const char* from, const char* to)
{
    if (fatStick)
        return -EPERM;
    const Stored s = stored(to);
    return s.exists ? -EEXIST : result(::link(stored(from).path.c_str(), s.path.c_str()));
}

int fsUnlink(const char* path) { return result(::unlink(stored(path).path.c_str())); }
int fsRmdir(const char* path) { return result(::rmdir(stored(path).path.c_str())); }

int fsRename(const char* from, const char* to, unsigned int flags)
{
    if ((fatStick && (flags & RENAME_EXCHANGE)) || (noRenameFlags && flags != 0))
        return -EINVAL;
    const std::string source = stored(from).path;
    const Stored target = stored(to);
    if (target.exists && target.path == source) {
        // The file under another spelling of its own name: nothing is
        // replaced or swapped, the spelling changes.
        const char* name = std::strrchr(to, '/');
        const std::string respelt = target.folder + "/" + (name ? name + 1 : to);
        if (respelt == source || (flags & RENAME_EXCHANGE))
            return 0;
        return result(::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, respelt.c_str(), 0));
    }
    return result(::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.path.c_str(), flags));
}

int fsChmod(const char* path, mode_t mode, fuse_file_info* fi)
{
    return result(fi ? ::fchmod(static_cast<int>(fi->fh), mode) : ::chmod(stored(path).path.c_str(), mode));
}

int fsChown(const char* path, uid_t uid, gid_t gid, fuse_file_info* fi)
{
    return result(fi ? ::fchown(static_cast<int>(fi->fh), uid, gid) : ::lchown(stored(path).path.c_str(), uid, gid));
}

int fsTruncate(const char* path, off_t size, fuse_file_info* fi)
{
    return result(fi ? ::ftruncate(static_cast<int>(fi->fh), size) : ::truncate(stored(path).path.c_str(), size));
}

int fsUtimens(const char* path, const struct timespec tv[2], fuse_file_info* fi)
{
    if (fi)
        return result(::futimens(static_cast<int>(fi->fh), tv));
    return result(::utimensat(AT_FDCWD, stored(path).path.c_str(), tv, AT_SYMLINK_NOFOLLOW));
}

int opened(int fd, fuse_file_info* fi)
{
    if (fd < 0)
        return -errno;
    fi->fh = static_cast<uint64_t>(fd);
    return 0;
}

int fsOpen(const char* path, fuse_file_info* fi) { return opened(::open(stored(path).path.c_str(), fi->flags), fi); }

int fsCreate(const char* path, mode_t mode, fuse_file_info* fi)
{
    const Stored s = stored(path);
    if (s.exists && (fi->flags & O_EXCL))
        return -EEXIST;
    return opened(::open(s.path.c_str(), fi->flags | O_CREAT, mode), fi);
}

int fsRead(const char*, char* buf, size_t size, off_t offset, fuse_file_info* fi)
{
    const ssize_t n = ::pread(static_cast<int>(fi->fh), buf, size, offset);
    return n < 0 ? -errno : static_cast<int>(n);
}

int fsWrite(const char*, const char* buf, size_t size, off_t offset, fuse_file_info* fi)
{
    const ssize_t n = ::pwrite(static_cast<int>(fi->fh), buf, size, offset);
    return n < 0 ? -errno : static_cast<int>(n);
}

int fsRelease(const char*, fuse_file_info* fi) { return result(::close(static_cast<int>(fi->fh))); }

int fsFsync(const char*, int dataOnly, fuse_file_info* fi)
{
    const int fd = static_cast<int>(fi->fh);
    return result(dataOnly ? ::fdatasync(fd) : ::fsync(fd));
}

int fsFlock(const char*, fuse_file_info* fi, int op)
{
    if (::flock(static_cast<int>(fi->fh), op | LOCK_NB) == 0)
        return 0;
    return errno == EWOULDBLOCK && !(op & LOCK_NB) ? -EDEADLK : -errno;
}

int fsStatfs(const char*, struct statvfs* st) { return result(::statvfs(storedRoot.c_str(), st)); }

// A folder is listed whole at every read, from its stored path.
int fsOpendir(const char* path, fuse_file_info* fi)
{
    fi->fh = reinterpret_cast<uint64_t>(new std::string(stored(path).path));
    return 0;
}

int fsReaddir(const char*, void* buf, fuse_fill_dir_t fill, off_t, fuse_file_info* fi, fuse_readdir_flags)
{
    DIR* d = ::opendir(reinterpret_cast<std::string*>(fi->fh)->c_str());
    if (!d)
        return -errno;
    while (const dirent* e = ::readdir(d)) {
        struct stat st {};
        st.st_ino = e->d_ino;
        st.st_mode = static_cast<mode_t>(DTTOIF(e->d_type));
        if (fill(buf, e->d_name, &st, 0, static_cast<fuse_fill_dir_flags>(0)) != 0)
            break;
    }
    ::closedir(d);
    return 0;
}

int fsReleasedir(const char*, fuse_file_info* fi)
{
    delete reinterpret_cast<std::string*>(fi->fh);
    return 0;
}

void* fsInit(fuse_conn_info*, fuse_config* cfg)
{
    cfg->use_ino = 1;
    cfg->entry_timeout = 0;
    cfg->attr_timeout = 0;
    cfg->negative_timeout = 0;
    // Removed at once, as on a real folder (files still open are served by
    // their descriptors, which need no path).
    cfg->hard_remove = 1;
    // With numbers of names, getattr of an open file needs the name it is
    // reached by now.
    cfg->nullpath_ok = inodePerName ? 0 : 1;
    return nullptr;
}

fuse_operations operations()
{
    fuse_operations op{};
    op.init = fsInit;
    op.getattr = fsGetattr;
    op.access = fsAccess;
    op.readlink = fsReadlink;
    op.mkdir = fsMkdir;
    op.symlink = fsSymlink;
    op.link = fsLink;
    op.unlink = fsUnlink;
    op.rmdir = fsRmdir;
    op.rename = fsRename;
    op.chmod = fsChmod;
    op.chown = fsChown;
    op.truncate = fsTruncate;
    op.utimens = fsUtimens;
    op.open = fsOpen;
    op.create = fsCreate;
    op.read = fsRead;
    op.write = fsWrite;
    op.release = fsRelease;
    op.fsync = fsFsync;
    // Without it the kernel keeps flock() locks itself, for this mount.
    op.flock = localLocks ? nullptr : fsFlock;
    op.statfs = fsStatfs;
    op.opendir = fsOpendir;
    op.readdir = fsReaddir;
    op.releasedir = fsReleasedir;
    return op;
}

} // namespace

int main(int argc, char* argv[])
{
    int readyFd = -1;
    const char* folders[2] = {nullptr, nullptr};
    int given = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a(argv[i]);
        if (a == "--fat")
            fatStick = true;
        else if (a == "--no-rename-flags")
            noRenameFlags = true;
        else if (a == "--inode-per-name")
            inodePerName = true;
        else if (a == "--local-locks")
            localLocks = true;
        else if (a.substr(0, 11) == "--ready-fd=")
            readyFd = std::atoi(argv[i] + 11);
        else if (given < 2)
            folders[given++] = argv[i];
    }
    char* root = given == 2 ? ::realpath(folders[0], nullptr) : nullptr;
    if (!root) {
        std::fprintf(stderr,
                     "usage: casefold_fs [--fat | --no-rename-flags] [--inode-per-name] [--local-locks] "
                     "[--ready-fd=N] <stored folder> <mount point>\n");
        return 2;
    }
    storedRoot = root;
    std::free(root);
    if (::getrandom(&inodeSalt, sizeof inodeSalt, 0) != sizeof inodeSalt)
        inodeSalt = static_cast<std::uint64_t>(::getpid()) * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(::time(nullptr));
    // Modes arrive with the caller's umask applied already.
    ::umask(0);

    fuse_args args = FUSE_ARGS_INIT(0, nullptr);
    fuse_opt_add_arg(&args, argv[0]);
    fuse_opt_add_arg(&args, "-ofsname=casefold_fs");
    const fuse_operations op = operations();
    fuse* fs = fuse_new(&args, &op, sizeof op, nullptr);
    if (!fs || fuse_mount(fs, folders[1]) != 0) {
        std::fprintf(stderr, "casefold_fs: cannot mount %s\n", folders[1]);
        return 1;
    }
    fuse_set_signal_handlers(fuse_get_session(fs));
    if (readyFd >= 0) {
        (void)!::write(readyFd, "1", 1);
        ::close(readyFd);
    }
    const int rc = fuse_loop(fs);
    fuse_remove_signal_handlers(fuse_get_session(fs));
    fuse_unmount(fs);
    fuse_destroy(fs);
    fuse_opt_free_args(&args);
    return rc == 0 ? 0 : 1;
}
