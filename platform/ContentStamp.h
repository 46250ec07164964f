// What a file holds, told apart from other contents wherever the file goes:
// its size and a checksum of its bytes. A copy of its folder (cp -a, rsync,
// a tar round trip), a disk or share attached again under another device
// number, a folder that numbers each name of a file apart, or a tool that
// only sets its times keep both; device, inode and time of change do not
// survive these. Another tool's write of other bytes changes the checksum,
// whatever the size and time it leaves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velto {

struct ContentStamp {
    long long size = 0;
    std::uint64_t sum = 0;
    // False where only the size is known (a journal of an older form): any
    // file of that size then counts as holding it.
    bool summed = true;
    bool operator==(const ContentStamp&) const = default;
};

// Sums bytes given piece by piece, as a writer writes them; the sum does not
// depend on how the bytes were cut into pieces. A 64-bit checksum of four
// lanes of multiply-rotate steps: some ten times faster than the disk takes
// the bytes, so that a save costs no more for it.
class ContentSummer {
public:
    void add(std::string_view bytes);
    ContentStamp stamp() const;

private:
    void addBlock(const unsigned char* block);
    std::uint64_t lanes_[4] = {0x9E3779B185EBCA87ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull,
                               0x85EBCA77C2B2AE63ull};
    unsigned char pending_[32] = {};
    std::size_t pendingSize_ = 0;
    long long size_ = 0;
};

// The stamp of what the open file fd holds from where it is read now to its
// end; false on a read error (errno kept). fd stays open.
bool stampOfOpenFile(int fd, ContentStamp& out);

// Whether the plain file name of the folder dfd (AT_FDCWD: a path) holds what
// stamp tells. Its bytes are read only where its size is stamp's; a link, a
// pipe or a folder at the name holds nothing, and is neither followed nor
// opened.
bool holdsContent(int dfd, const std::string& name, const ContentStamp& stamp);

// Whether the names a and b of the folder dfd are one plain file, or two
// that hold the same bytes (a copy that did not keep hard links makes two
// files of a file's two names). Bytes are compared only where the sizes
// are equal.
bool sameContent(int dfd, const std::string& a, const std::string& b);

} // namespace velto
