// Saves and readers of one order at the same time: the order's lock, how
// long they wait for it, and what the operator is told when it stays held.
#include "order/OrderFileParts.h"

#include "common/Language.h"
#include "platform/PathUtil.h"

#include <atomic>

namespace velto {

namespace {

// The wait set by setOrderLockWait in milliseconds; it is atomic so it can be set and read from
// different threads.
std::atomic<long long> lockWaitMs{0};

} // namespace

namespace orderfiles {

std::chrono::milliseconds orderLockWait()
{
    const long long ms = lockWaitMs.load();
    // 0 or less means no wait has been set, and the default OrderLockWait applies.
    return ms > 0 ? std::chrono::milliseconds(ms) : OrderLockWait;
}

} // namespace orderfiles

void setOrderLockWait(std::chrono::milliseconds Wait)
{
    lockWaitMs.store(Wait.count());
}

std::string OrderLockName(const std::string& Folder, const std::string& Base)
{
    // The lock is named after the order's journal, so every file of one order shares one lock.
    return groupLockName(orderfiles::orderJournal(Folder, Base));
}

std::string OrderBusyMessage(const std::string& FileName, bool Saving)
{
    // The parts are separated by \r; the last part depends on whether a save or a reader was
    // refused.
    return FileName + " " + LangText("ERROR", "AuftragBelegt1") + "\r"
        + (Saving ? LangText("ERROR", "AuftragBelegt2") : LangText("ERROR", "AuftragBelegt3"));
}

std::string OrderLockDeniedMessage(const std::string& LockFile, bool Saving)
{
    return fileNamePart(LockFile) + "\r" + LangText("ERROR", "SperreVerweigert1") + "\r"
        + LangText("ERROR", "SperreVerweigert2") + "\r"
        + (Saving ? LangText("ERROR", "JournalNichtDatei2") : LangText("ERROR", "SperreVerweigert3"));
}

// Returns an empty string when reading may go on, otherwise the message to show. The lock is taken
// as Shared, waiting at most orderLockWait.
std::string LockOrderForReading(FileGroupLock& Lock, const std::string& FileName)
{
    const std::string lockFile = OrderLockName(folderPart(FileName), baseNamePart(FileName));
    switch (Lock.acquire(lockFile, LockKind::Shared, orderfiles::orderLockWait())) {
    case FileGroupLock::Result::Busy:
        return OrderBusyMessage(fileNamePart(FileName), false);
    case FileGroupLock::Result::Denied:
        return OrderLockDeniedMessage(lockFile, false);
    // Held, NotAPlainFile and Unavailable all let reading go ahead; only Busy and Denied stop it.
    case FileGroupLock::Result::Held:
    case FileGroupLock::Result::NotAPlainFile:
    case FileGroupLock::Result::Unavailable:
        break;
    }
    return std::string();
}

} // namespace velto
