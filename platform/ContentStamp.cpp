/*
 * Computes a content stamp, a file's size and a 64-bit checksum of its bytes, and uses it to test
 * files in a folder. ContentSummer folds each full 32-byte block into four lanes as bytes arrive
 * and holds a partial block aside; stamp() mixes the lanes, the size and the pending bytes into
 * one sum. stampOfOpenFile feeds a descriptor through readChunks in 64 KiB reads, holdsContent
 * checks a named file against a stamp, and sameContent compares two named files byte by byte.
 */
#include "platform/ContentStamp.h"

#include "platform/SafeFile.h"
#include "platform/StagedFiles.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace velto {

namespace {

constexpr std::uint64_t P1 = 0x9E3779B185EBCA87ull;
constexpr std::uint64_t P2 = 0xC2B2AE3D27D4EB4Full;
constexpr std::uint64_t P3 = 0x165667B19E3779F9ull;
constexpr std::uint64_t P4 = 0x85EBCA77C2B2AE63ull;

// The bytes at p as a little-endian number, whatever the machine's order:
// a journal's sums mean the same on every machine.
std::uint64_t word64(const unsigned char* p)
{
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    if constexpr (std::endian::native == std::endian::big)
        w = __builtin_bswap64(w);
    return w;
}

std::uint64_t mix(std::uint64_t lane, std::uint64_t word)
{
    return std::rotl(lane + word * P2, 31) * P1;
}

constexpr std::size_t ChunkBytes = 1 << 16;

// Reads fd to its end in chunks, giving each to take; false on a read error.
template <class Take>
bool readChunks(int fd, Take take)
{
    std::vector<char> buf(ChunkBytes);
    for (;;) {
        const ssize_t n = ::read(fd, buf.data(), buf.size());
        // A read interrupted by a signal is tried again rather than reported.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        // take returning false ends the walk early, which is not a read error.
        if (!take(std::string_view(buf.data(), static_cast<std::size_t>(n))))
            return true;
    }
}

} // namespace

void ContentSummer::addBlock(const unsigned char* block)
{
    for (int i = 0; i < 4; ++i)
        lanes_[i] = mix(lanes_[i], word64(block + 8 * i));
}

void ContentSummer::add(std::string_view bytes)
{
    size_ += static_cast<long long>(bytes.size());
    auto p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t n = bytes.size();
    // Tops up a partial block first. E.g. with 30 bytes pending and 5 added, 2 complete the block,
    // which is summed, and the other 3 start the next one.
    if (pendingSize_ > 0) {
        const std::size_t take = std::min(n, sizeof pending_ - pendingSize_);
        std::memcpy(pending_ + pendingSize_, p, take);
        pendingSize_ += take;
        p += take;
        n -= take;
        if (pendingSize_ < sizeof pending_)
            return;
        addBlock(pending_);
        pendingSize_ = 0;
    }
    // Whole blocks are taken straight from the input, with no copy.
    for (; n >= sizeof pending_; p += sizeof pending_, n -= sizeof pending_)
        addBlock(p);
    std::memcpy(pending_, p, n);
    pendingSize_ = n;
}

ContentStamp ContentSummer::stamp() const
{
    // The lanes only see whole blocks in order, so how the input was cut never reaches the result:
    // a 40-byte input gives one block to the lanes and 8 bytes to the word loop below, however it
    // was added.
    std::uint64_t h = std::rotl(lanes_[0], 1) + std::rotl(lanes_[1], 7) + std::rotl(lanes_[2], 12)
        + std::rotl(lanes_[3], 18);
    for (const std::uint64_t lane : lanes_)
        h = (h ^ mix(0, lane)) * P1 + P4;
    h += static_cast<std::uint64_t>(size_);
    // The bytes of the last, partial block.
    const unsigned char* p = pending_;
    std::size_t n = pendingSize_;
    for (; n >= 8; p += 8, n -= 8)
        h = std::rotl(h ^ mix(0, word64(p)), 27) * P1 + P4;
    for (; n > 0; ++p, --n)
        h = std::rotl(h ^ (*p * P3), 11) * P1;
    h ^= h >> 33;
    h *= P2;
    h ^= h >> 29;
    h *= P3;
    h ^= h >> 32;
    return {size_, h, true};
}

bool stampOfOpenFile(int fd, ContentStamp& out)
{
    ContentSummer sum;
    if (!readChunks(fd, [&](std::string_view bytes) {
            sum.add(bytes);
            return true;
        }))
        return false;
    out = sum.stamp();
    return true;
}

bool holdsContent(int dfd, const std::string& name, const ContentStamp& stamp)
{
    struct stat st;
    if (!staging::entryAt(dfd, name, st) || !S_ISREG(st.st_mode) || st.st_size != stamp.size)
        return false;
    // A stamp without a sum is met by any regular file of its size, without reading it.
    if (!stamp.summed)
        return true;
    const int fd = staging::openPlainFile(dfd, name, st);
    if (fd < 0)
        return false;
    ContentStamp now;
    const bool read = stampOfOpenFile(fd, now);
    ::close(fd);
    return read && now == stamp;
}

bool sameContent(int dfd, const std::string& a, const std::string& b)
{
    struct stat sa, sb;
    if (!staging::entryAt(dfd, a, sa) || !staging::entryAt(dfd, b, sb) || !S_ISREG(sa.st_mode)
        || !S_ISREG(sb.st_mode))
        return false;
    // One file under two names is equal to itself without reading.
    if (staging::fileIdOf(sa) == staging::fileIdOf(sb))
        return true;
    if (sa.st_size != sb.st_size)
        return false;
    const int fa = staging::openPlainFile(dfd, a, sa);
    if (fa < 0)
        return false;
    const int fb = staging::openPlainFile(dfd, b, sb);
    if (fb < 0) {
        ::close(fa);
        return false;
    }
    std::vector<char> other(ChunkBytes);
    off_t at = 0;
    bool same = true;
    // Reads a in chunks and each time reads the same range of b at offset at, stopping at the
    // first difference.
    const bool read = readChunks(fa, [&](std::string_view bytes) {
        same = readAt(fb, other.data(), bytes.size(), at) == static_cast<ssize_t>(bytes.size())
            && std::memcmp(other.data(), bytes.data(), bytes.size()) == 0;
        at += static_cast<off_t>(bytes.size());
        return same;
    });
    // Both ended together: b holds nothing more than a.
    same = same && read && readAt(fb, other.data(), 1, at) == 0;
    ::close(fa);
    ::close(fb);
    return same;
}

} // namespace velto
