#include "platform/GroupJournal.h"

#include "platform/CaseFold.h"
#include "platform/OwnFile.h"
#include "platform/PathUtil.h"
#include "platform/StagedFiles.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <string_view>
#include <unistd.h>

namespace velto::staging {

namespace {

// The first line of a journal: the form's tag, a blank, then its version.
constexpr std::string_view TagName = "velto-file-group";
constexpr std::string_view TagForm = "velto-file-group ";
constexpr std::string_view TagUnstamped = "velto-file-group 2";
constexpr std::string_view Tag = "velto-file-group 4";
constexpr int KnownVersions = 4;

// Far longer than any line of a journal of the program's forms: a kind,
// three names of at most NAME_MAX bytes, a stamp and the tabs between.
constexpr std::size_t MaxJournalLineBytes = 4096;

bool removeName(int dfd, const std::string& name)
{
    return ::unlinkat(dfd, name.c_str(), 0) == 0 || errno == ENOENT;
}

bool renameName(int dfd, const std::string& from, const std::string& to)
{
    return ::renameat(dfd, from.c_str(), dfd, to.c_str()) == 0;
}

// The old way of a lone writer's temporary file of target:
// ".<target>.<letters and digits>.tmp".
bool isOldTempNameOf(const std::string& temp, const std::string& target)
{
    const std::string prefix = "." + target + ".";
    if (temp.size() <= prefix.size() + 4 || !temp.starts_with(prefix) || !temp.ends_with(".tmp"))
        return false;
    return std::all_of(temp.begin() + static_cast<std::ptrdiff_t>(prefix.size()), temp.end() - 4,
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

std::vector<std::string> splitTabs(const std::string& line)
{
    std::vector<std::string> out;
    std::size_t p = 0;
    for (;;) {
        const std::size_t t = line.find('\t', p);
        out.push_back(line.substr(p, t == std::string::npos ? std::string::npos : t - p));
        if (t == std::string::npos)
            return out;
        p = t + 1;
    }
}

// A group's name of the kind for target, of the journal's one token.
bool isGroupNameOf(const std::string& name, StagedKind kind, const std::string& target, std::string& token)
{
    const StagedName n = parseStagedName(name);
    if (n.kind != kind || n.target != target || (!token.empty() && n.token != token))
        return false;
    token = n.token;
    return true;
}

// A stamp as the journal writes it: the size in decimal, a dot, and the
// checksum in 16 hexadecimal digits.
std::string formatStamp(const ContentStamp& w)
{
    static const char hex[] = "0123456789abcdef";
    std::string sum(16, '0');
    for (int i = 0; i < 16; ++i)
        sum[static_cast<std::size_t>(15 - i)] = hex[(w.sum >> (4 * i)) & 0xF];
    return std::to_string(w.size) + "." + sum;
}

// The dot-separated fields of a stamp, each of digits in base (10 or 16) of
// at most width digits; false when text is not so.
bool parseFields(const std::string& text, const std::vector<std::pair<int, std::size_t>>& fields,
                 std::vector<unsigned long long>& out)
{
    out.clear();
    std::size_t p = 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const auto [base, width] = fields[i];
        const std::size_t end = i + 1 < fields.size() ? text.find('.', p) : text.size();
        if (end == std::string::npos || end == p || end - p > width)
            return false;
        const std::string digits = text.substr(p, end - p);
        if (digits.find_first_not_of(base == 16 ? "0123456789abcdef" : "0123456789") != std::string::npos)
            return false;
        errno = 0;
        out.push_back(std::strtoull(digits.c_str(), nullptr, base));
        if (errno == ERANGE)
            return false;
        p = end + 1;
    }
    return true;
}

// A stamp of a journal of version 4, or of version 3 (device, inode, size
// and time of change, of which the size alone is kept: the others do not
// survive a copy of the folder or a tool that sets the times).
std::optional<ContentStamp> parseStamp(int version, const std::string& text)
{
    std::vector<unsigned long long> v;
    if (version >= 4) {
        if (!parseFields(text, {{10, 19}, {16, 16}}, v) || v[0] > static_cast<unsigned long long>(LLONG_MAX))
            return std::nullopt;
        return ContentStamp{static_cast<long long>(v[0]), v[1], true};
    }
    if (!parseFields(text, {{10, 20}, {10, 20}, {10, 19}, {10, 20}, {10, 20}}, v)
        || v[2] > static_cast<unsigned long long>(LLONG_MAX))
        return std::nullopt;
    return ContentStamp{static_cast<long long>(v[2]), 0, false};
}

// One line of a journal into out; false when it is not of the version's
// form.
bool parseLine(int version, const std::vector<std::string>& f, std::string& token, GroupStep& out)
{
    if (f.empty() || f[0].size() != 1)
        return false;
    const char kind = f[0][0];
    if (version == 1) {
        for (std::size_t i = 1; i < f.size(); ++i)
            if (!isPlainFileName(f[i]))
                return false;
        if (kind == 'R' && f.size() == 3 && isOldTempNameOf(f[1], f[2])) {
            out = {GroupStep::Replace, f[2], f[1], {}};
            return true;
        }
        if (kind == 'D' && f.size() == 2 && f[1][0] != '.') {
            out = {GroupStep::Remove, f[1], {}, {}};
            return true;
        }
        return false;
    }
    // Versions 3 and 4 tell each staged file as written in a last field.
    const std::size_t stamped = version >= 3 ? 1 : 0;
    std::optional<ContentStamp> written;
    if (stamped && kind != GroupStep::Remove) {
        if (f.size() < 2 || !(written = parseStamp(version, f.back())))
            return false;
    }
    for (std::size_t i = 1; i + (written ? 1 : 0) < f.size(); ++i)
        if (!isPlainFileName(f[i]))
            return false;
    if (kind == GroupStep::Replace && f.size() == 4 + stamped && isGroupNameOf(f[1], StagedKind::New, f[2], token)
        && isGroupNameOf(f[3], StagedKind::Old, f[2], token)) {
        out = {GroupStep::Replace, f[2], f[1], f[3], written};
        return true;
    }
    if (kind == GroupStep::Create && f.size() == 3 + stamped && isGroupNameOf(f[1], StagedKind::New, f[2], token)) {
        out = {GroupStep::Create, f[2], f[1], {}, written};
        return true;
    }
    if (kind == GroupStep::Remove && f.size() == 3 && f[1][0] != '.'
        && isGroupNameOf(f[2], StagedKind::Removed, f[1], token)) {
        out = {GroupStep::Remove, f[1], {}, f[2]};
        return true;
    }
    return false;
}

// The type of what stands at name (0 for nothing); false when it cannot
// be looked at.
bool typeAt(int dfd, const std::string& name, mode_t& type)
{
    struct stat st;
    type = 0;
    if (!entryAt(dfd, name, st))
        return errno == ENOENT;
    type = st.st_mode & S_IFMT;
    return true;
}

bool plainOrNothing(int dfd, const std::string& name)
{
    mode_t t;
    return name.empty() || (typeAt(dfd, name, t) && (t == 0 || t == S_IFREG));
}

bool plainLinkOrNothing(int dfd, const std::string& name)
{
    mode_t t;
    return name.empty() || (typeAt(dfd, name, t) && (t == 0 || t == S_IFREG || t == S_IFLNK));
}

// Renames the temporary file from to its target, and checks that what
// came in is the plain file that was checked: someone may swap the
// temporary file for a link between the check and the rename. A link (or
// pipe) renamed in is removed again at once, so no write ever follows it.
bool renameChecked(int dfd, const std::string& from, const std::string& to)
{
    struct stat before;
    const int fd = openPlainFile(dfd, from, before);
    if (fd < 0)
        return errno == ENOENT; // renamed already
    // Held open across the rename: the file opened is asked for its number
    // again after it, which a folder that numbers each name apart gives by
    // the name it has now.
    const bool renamed = renameName(dfd, from, to);
    struct stat after, opened;
    const bool stands = renamed && entryAt(dfd, to, after);
    const bool same = stands && S_ISREG(after.st_mode) && ::fstat(fd, &opened) == 0 && oneFileNow(after, opened);
    ::close(fd);
    if (stands && !S_ISREG(after.st_mode))
        ::unlinkat(dfd, to.c_str(), 0);
    return same;
}

} // namespace

std::string journalBase(const std::string& journalFile)
{
    static constexpr std::string_view suffix = ".journal";
    std::string_view name = journalFile;
    // A user's own journal, ".<base>.journal-<user id>": the group's while
    // another user's journal stands at its common name.
    if (const std::size_t dash = name.rfind("-"); !name.ends_with(suffix) && dash != std::string_view::npos
        && dash + 1 < name.size()
        && name.find_first_not_of("0123456789", dash + 1) == std::string_view::npos)
        name = name.substr(0, dash);
    if (name.size() <= 1 + suffix.size() || name[0] != '.' || !name.ends_with(suffix))
        return {};
    return std::string(name.substr(1, name.size() - 1 - suffix.size()));
}

bool isJournalOf(const std::string& journalFile, const std::string& base)
{
    const std::string b = journalBase(journalFile);
    return !b.empty() && b.size() == base.size() && asciiStartsWithNoCase(b, base);
}

bool isGroupFileName(const std::string& name, const std::string& base)
{
    if (name.size() <= base.size() + 1 || name[base.size()] != '.'
        || name.find('.', base.size() + 1) != std::string::npos)
        return false;
    return asciiStartsWithNoCase(name, base);
}

bool isSavesOwn(int dfd, const std::string& name, const GroupStep& s, const FileId* ours)
{
    return isKnownFile(dfd, name, {ours ? std::optional<FileId>(*ours) : std::nullopt, s.written});
}

int putInPlace(int dfd, const GroupStep& s, FileId staged, bool& oldKept)
{
    oldKept = true;
    struct stat st;
    if (!entryAt(dfd, s.staged, st))
        return errno;
    if (!S_ISREG(st.st_mode) || !isSavesOwn(dfd, s.staged, s, &staged))
        return ELOOP;
    if (s.kind == GroupStep::Replace) {
        // The old file keeps a name of its own until the commit is decided:
        // a second name where the file system makes links, so that the
        // target never stands empty; else its own name moves aside.
        if (::linkat(dfd, s.target.c_str(), dfd, s.aside.c_str(), 0) == 0) {
            secondNameHook()(s.aside);
        } else if (!renameName(dfd, s.target, s.aside)) {
            oldKept = false;
            return errno;
        }
        if (!renameName(dfd, s.staged, s.target))
            return errno;
    } else if (const int err = renameNoReplace(dfd, s.staged, s.target); err != 0) {
        return err; // a file that came meanwhile is not replaced unseen
    }
    if (!entryAt(dfd, s.target, st))
        return ELOOP; // gone again: nothing of anybody's stands there
    // The file renamed in: by its number, or by its bytes on a folder that
    // gives a file another number under another name.
    if (S_ISREG(st.st_mode))
        return isSavesOwn(dfd, s.target, s, &staged) ? 0 : SavedMeanwhileError;
    // A link or pipe swapped in for the staged file goes again, so that no
    // write ever follows it. Removing a link leaves what it names alone.
    ::unlinkat(dfd, s.target.c_str(), 0);
    return ELOOP;
}

void PlacedFiles::add(FileId id, const std::string& target)
{
    ids_.insert(id);
    byFolded_[foldCase(target)].push_back(target);
}

bool PlacedFiles::holds(int dfd, const std::string& name, const struct stat& st) const
{
    if (ids_.count(fileIdOf(st)) != 0)
        return true;
    if (!S_ISREG(st.st_mode))
        return false;
    // Only the placed files whose names are other spellings of this one are
    // looked at: a removal costs its own spellings, not every file placed.
    const auto spellings = byFolded_.find(foldCase(name));
    if (spellings == byFolded_.end())
        return false;
    struct stat placed;
    return std::any_of(spellings->second.begin(), spellings->second.end(), [&](const std::string& target) {
        return target != name && entryAt(dfd, target, placed) && oneFileNow(placed, st);
    });
}

int moveAside(int dfd, const GroupStep& s, const PlacedFiles& placed)
{
    struct stat st;
    if (!entryAt(dfd, s.target, st))
        return errno == ENOENT ? 0 : errno;
    if (placed.holds(dfd, s.target, st))
        return 0;
    // A plain file, or a link (what it names stays): nothing else is an
    // older file of the group.
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
        return notPlainError(st);
    return renameName(dfd, s.target, s.aside) ? 0 : errno;
}

bool takeBack(int dfd, const GroupStep& s, const FileId* ours)
{
    struct stat target, aside, staged;
    const bool hasTarget = entryAt(dfd, s.target, target);
    const bool hasAside = !s.aside.empty() && entryAt(dfd, s.aside, aside);
    const bool moved = s.staged.empty() || !entryAt(dfd, s.staged, staged);
    const bool oursStands = hasTarget && isSavesOwn(dfd, s.target, s, ours);
    switch (s.kind) {
    case GroupStep::Remove:
        if (!hasAside)
            return true;
        // A file another tool put at the name since it was moved aside
        // stands, and the older one set aside goes.
        return hasTarget ? removeName(dfd, s.aside) : renameName(dfd, s.aside, s.target);
    case GroupStep::Create:
        // The new file with its second name made (a folder without rename
        // flags) and its first one not yet removed: both names go. A copy
        // of the folder without its hard links made two files of the two
        // names: the bytes tell.
        if (!moved && hasTarget && (oneFileNow(target, staged) || (s.written && isSavesOwn(dfd, s.target, s, nullptr))))
            return removeName(dfd, s.target) && removeName(dfd, s.staged);
        if (!moved)
            return removeName(dfd, s.staged);
        return !oursStands || removeName(dfd, s.target);
    case GroupStep::Replace:
        break;
    }
    if (hasAside) {
        bool done = true;
        if (!hasTarget)
            done = renameName(dfd, s.aside, s.target); // moved aside, nothing came in
        else if (oursStands && moved)
            done = renameName(dfd, s.aside, s.target);
        else
            // The staged file never came in, and the target holds the old
            // file still (the name aside is its second name, or a copy of it
            // where the folder was copied without its hard links); or another
            // tool wrote or moved a file of its own to the name since the
            // save was killed, which stands. Either way the name aside goes.
            done = removeName(dfd, s.aside);
        if (!done)
            return false;
    }
    return moved || removeName(dfd, s.staged);
}

bool dropAside(int dfd, const GroupStep& s, const PlacedFiles& placed)
{
    struct stat st;
    if (s.aside.empty())
        return true;
    if (!entryAt(dfd, s.aside, st))
        return errno == ENOENT;
    return placed.holds(dfd, s.aside, st) || removeName(dfd, s.aside);
}

std::string formatJournal(const std::vector<GroupStep>& steps)
{
    const bool stamped = std::all_of(steps.begin(), steps.end(), [](const GroupStep& s) {
        return s.kind == GroupStep::Remove || (s.written && s.written->summed);
    });
    std::string text = std::string(stamped ? Tag : TagUnstamped) + "\n";
    for (const GroupStep& s : steps) {
        text += static_cast<char>(s.kind);
        if (s.kind == GroupStep::Remove)
            text += "\t" + s.target + "\t" + s.aside;
        else if (s.kind == GroupStep::Create)
            text += "\t" + s.staged + "\t" + s.target;
        else
            text += "\t" + s.staged + "\t" + s.target + "\t" + s.aside;
        if (stamped && s.kind != GroupStep::Remove)
            text += "\t" + formatStamp(*s.written);
        text += "\n";
    }
    return text;
}

namespace {

// What the first line of a file at a journal's name (its line end taken
// off) says it is. A line that begins with the tag is a journal's, whole or
// damaged: Known names a version of the form this program reads, Later a
// larger number (a later version of the program wrote it), Unreadable
// anything else after the tag ("4.1", "4 extra", "05", nothing: changed by
// hand, or damaged). Any other text is none (NotTagged).
struct Head {
    enum Kind { NotTagged, Known, Later, Unreadable } kind = NotTagged;
    int version = 0; // Known: 1 to KnownVersions
};

Head headOf(std::string_view line)
{
    if (!line.starts_with(TagName))
        return {};
    if (!line.starts_with(TagForm))
        return {Head::Unreadable};
    const std::string_view digits = line.substr(TagForm.size());
    if (digits.empty() || digits[0] == '0' || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return {Head::Unreadable};
    if (digits.size() > 9)
        return {Head::Later};
    const int version = std::atoi(std::string(digits).c_str());
    return version > KnownVersions ? Head{Head::Later} : Head{Head::Known, version};
}

// A journal's lines, taken one at a time as they are read.
class JournalLines {
public:
    explicit JournalLines(Journal& out) : out_(out) { out_ = {}; }
    // False from the first line that cannot be the journal's next one:
    // the text is no whole journal of a form this program knows. A line
    // ending in CR LF (a journal copied by a tool that rewrites line ends)
    // is the line before them: no name of a journal holds a CR.
    bool take(std::string_view line)
    {
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (!headTaken_) {
            headTaken_ = true;
            head_ = headOf(line);
            out_.version = head_.version;
            return out_.version > 0;
        }
        GroupStep s;
        if (!parseLine(out_.version, splitTabs(std::string(line)), token_, s))
            return false;
        out_.steps.push_back(std::move(s));
        return true;
    }
    // Whether the first line is taken: what the file is, is told.
    bool headTaken() const { return headTaken_; }
    // readJournal's error for a text that ended no whole journal: a later
    // version's, one whose first line this program cannot read, or none.
    int error() const
    {
        return head_.kind == Head::Later ? NewerJournalError
            : head_.kind == Head::Unreadable ? UnreadableJournalError
                                             : EINVAL;
    }

private:
    Journal& out_;
    std::string token_;
    bool headTaken_ = false;
    Head head_;
};

} // namespace

bool isOwnJournal(const std::string& journalFile, const Journal& j)
{
    const std::string base = journalBase(journalFile);
    if (base.empty())
        return false;
    for (const GroupStep& s : j.steps)
        if (!isGroupFileName(s.target, base))
            return false;
    return true;
}

bool journalIsSafe(int dfd, const Journal& j)
{
    for (const GroupStep& s : j.steps) {
        // A link at the target and aside is what stood at the name before.
        const bool safe = (s.kind == GroupStep::Remove || plainOrNothing(dfd, s.staged))
            && (j.version >= 2 ? plainLinkOrNothing(dfd, s.target) && plainLinkOrNothing(dfd, s.aside)
                               : s.kind == GroupStep::Remove ? plainLinkOrNothing(dfd, s.target)
                                                             : plainOrNothing(dfd, s.target));
        if (!safe)
            return false;
    }
    return true;
}

bool readJournal(int dfd, const std::string& name, Journal& j)
{
    j = {};
    struct stat st;
    const int fd = openPlainFile(dfd, name, st);
    if (fd < 0)
        return false; // errno tells why
    // A file larger than any journal a commit writes is no whole journal:
    // only its first line is read, which tells whether it is a journal
    // (of a later version, or damaged) or any other text.
    const bool tooLarge = static_cast<unsigned long long>(st.st_size) > MaxJournalBytes;
    // Read only as far as it can be a journal: the first line that is
    // none (or a line longer than any journal's) ends the reading, so a
    // file of junk costs its first lines, however large it is.
    JournalLines lines(j);
    std::string pending; // the line read so far
    std::size_t total = 0;
    int err = 0;
    char buf[65536];
    while (err == 0) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            err = n < 0 ? errno : 0;
            break;
        }
        total += static_cast<std::size_t>(n);
        std::string_view chunk(buf, static_cast<std::size_t>(n));
        while (err == 0 && !chunk.empty()) {
            const std::size_t lf = chunk.find('\n');
            pending.append(chunk.substr(0, lf));
            chunk.remove_prefix(lf == std::string_view::npos ? chunk.size() : lf + 1);
            if (pending.size() > MaxJournalLineBytes) {
                // A first line that long is told by how it begins.
                if (!lines.headTaken())
                    lines.take(pending);
                err = lines.error();
            } else if (lf != std::string_view::npos) {
                if (!lines.take(pending))
                    err = lines.error();
                pending.clear();
            }
        }
        // Too large, or grown so while it was read: no whole journal.
        if (err == 0 && lines.headTaken() && (tooLarge || total > MaxJournalBytes))
            err = lines.error();
    }
    ::close(fd);
    // Every line of a whole journal ends with a line feed, and an empty
    // file names no version. A first line the file ended in tells what
    // the file is all the same.
    if (err == 0 && !lines.headTaken() && !pending.empty())
        lines.take(pending);
    if (err == 0 && (!pending.empty() || j.version == 0))
        err = lines.error();
    if (err != 0) {
        j = {};
        errno = err;
        return false;
    }
    return true;
}

std::string journalToken(const Journal& j)
{
    for (const GroupStep& s : j.steps)
        if (const StagedName n = parseStagedName(s.staged.empty() ? s.aside : s.staged); !n.token.empty())
            return n.token;
    return {};
}

namespace {

// Whether someone else removed or renamed files of the group since the
// save of j was killed: a file it replaces is missing, other than at the
// one step under way on a folder that makes no links (the old file renamed
// aside, the new one not yet renamed in). Each target that stands is
// judged in its own step: a file another tool wrote or moved there stands,
// and the other steps are taken back all the same.
bool removedSince(int dfd, const Journal& j)
{
    int missing = 0;
    struct stat st;
    for (const GroupStep& s : j.steps) {
        if (s.kind != GroupStep::Replace || entryAt(dfd, s.target, st))
            continue;
        const bool underWay = entryAt(dfd, s.aside, st) && entryAt(dfd, s.staged, st);
        if (!underWay || ++missing > 1)
            return true;
    }
    return false;
}

} // namespace

bool takeBackJournal(int dfd, const Journal& j)
{
    bool done = true;
    if (removedSince(dfd, j)) {
        // What someone else did stands: nothing older comes back beside it,
        // and the save's own hidden files go.
        for (const std::string& name : journalNames(j))
            done = removeName(dfd, name) && done;
        return done;
    }
    for (auto it = j.steps.rbegin(); it != j.steps.rend(); ++it)
        done = takeBack(dfd, *it, nullptr) && done;
    return done;
}

namespace {

// Whether taking back step s of a journal of version 2 or later, or
// completing it for a version 1 journal, would change what a name of the
// group holds (takeBack: what it gives back).
bool stepChangesGroup(int dfd, const Journal& j, const GroupStep& s)
{
    struct stat target, aside, staged;
    const bool hasTarget = entryAt(dfd, s.target, target);
    const bool hasAside = !s.aside.empty() && entryAt(dfd, s.aside, aside);
    const bool moved = s.staged.empty() || !entryAt(dfd, s.staged, staged);
    if (j.version == 1) // a rename or a removal not yet done
        return s.kind == GroupStep::Replace ? !moved : hasTarget;
    switch (s.kind) {
    case GroupStep::Remove:
        // A file moved aside, given back to its name; another tool's file
        // there stays.
        return hasAside && !hasTarget;
    case GroupStep::Create:
        // The new file, removed again; another tool's file there stays.
        return moved && hasTarget && isSavesOwn(dfd, s.target, s, nullptr);
    case GroupStep::Replace:
        break;
    }
    if (!hasAside)
        return false;
    if (!hasTarget)
        return true; // the old file renamed aside comes back
    // The staged file never came in (the target holds the old file still,
    // or another tool's file), or another tool's file stands where the new
    // one was put: the target stays, and the old file aside goes.
    if (!moved || !isSavesOwn(dfd, s.target, s, nullptr))
        return false;
    // The old file is given back, unless the save's new file holds the
    // same bytes.
    return !sameContent(dfd, s.aside, s.target);
}

} // namespace

bool finishingChangesGroup(int dfd, const Journal& j)
{
    if (j.version != 1 && removedSince(dfd, j))
        return false;
    return std::any_of(j.steps.begin(), j.steps.end(), [&](const GroupStep& s) { return stepChangesGroup(dfd, j, s); });
}

bool replayOldJournal(int dfd, const Journal& j)
{
    for (const GroupStep& s : j.steps)
        if (s.kind == GroupStep::Replace && !renameChecked(dfd, s.staged, s.target))
            return false;
    ::fsync(dfd);
    // On a folder that takes two spellings for one file, a removal may name
    // a file just renamed in: that one stays.
    PlacedFiles placed;
    struct stat st;
    for (const GroupStep& s : j.steps)
        if (s.kind == GroupStep::Replace && entryAt(dfd, s.target, st))
            placed.add(fileIdOf(st), s.target);
    for (const GroupStep& s : j.steps)
        if (s.kind == GroupStep::Remove && !(entryAt(dfd, s.target, st) && placed.holds(dfd, s.target, st))
            && !removeName(dfd, s.target))
            return false;
    return true;
}

std::vector<std::string> journalNames(const Journal& j)
{
    std::vector<std::string> out;
    for (const GroupStep& s : j.steps)
        for (const std::string* n : {&s.staged, &s.aside})
            if (!n->empty())
                out.push_back(*n);
    return out;
}

} // namespace velto::staging
