// Saves and readers of one order at the same time: the order's lock, how
// long they wait for it, and what the operator is told when it stays held.
#include "order/files/OrderFileParts.h"

#include "common/Language.h"
#include "platform/PathUtil.h"

#include <atomic>

namespace velto {

namespace {

// The lock wait in milliseconds, shared by setOrderLockWait, OrderLockWaitScope and orderLockWait;
// zero or below means the default OrderLockWait.
std::atomic<long long> lockWaitMs{0};

// LockOrderForReading, whose messages end with the texts BusyKey and
// DeniedKey.
std::string lockForReading(FileGroupLock& Lock, const std::string& FileName, const char* BusyKey,
                           const char* DeniedKey)
{
    // The lock's name comes from the order's journal, so every file of one order (any extension,
    // same base and folder) maps to the same lock.
    const std::string lockFile = OrderLockName(folderPart(FileName), baseNamePart(FileName));
    switch (Lock.acquire(lockFile, LockKind::Shared, orderfiles::orderLockWait())) {
    case FileGroupLock::Result::Busy:
        return orderfiles::busyMessage(fileNamePart(FileName), BusyKey);
    case FileGroupLock::Result::Denied:
        return orderfiles::deniedMessage(lockFile, DeniedKey);
    // These three results give the empty text, which readUnderLock takes as leave to read.
    case FileGroupLock::Result::Held:
    case FileGroupLock::Result::NotAPlainFile:
    case FileGroupLock::Result::Unavailable:
        break;
    }
    return std::string();
}

} // namespace

namespace orderfiles {

std::chrono::milliseconds orderLockWait()
{
    const long long ms = lockWaitMs.load();
    // For example, a stored 500 waits 500 ms, while a stored 0 or -1 falls back to OrderLockWait.
    return ms > 0 ? std::chrono::milliseconds(ms) : OrderLockWait;
}

std::string busyMessage(const std::string& FileName, const char* TailKey)
{
    // The "\r" separates the message's lines: the file name with the busy text, then what was not
    // done.
    return FileName + " " + LangText("ERROR", "AuftragBelegt1") + "\r" + LangText("ERROR", TailKey);
}

std::string deniedMessage(const std::string& LockFile, const char* TailKey)
{
    return fileNamePart(LockFile) + "\r" + LangText("ERROR", "SperreVerweigert1") + "\r"
        + LangText("ERROR", "SperreVerweigert2") + "\r" + LangText("ERROR", TailKey);
}

} // namespace orderfiles

void setOrderLockWait(std::chrono::milliseconds Wait)
{
    lockWaitMs.store(Wait.count());
}

// exchange sets the new wait and keeps the former one in a single step, so nested scopes restore
// their values in reverse order.
OrderLockWaitScope::OrderLockWaitScope(std::chrono::milliseconds Wait) : formerMs_(lockWaitMs.exchange(Wait.count()))
{
}

OrderLockWaitScope::~OrderLockWaitScope()
{
    lockWaitMs.store(formerMs_);
}

std::string OrderLockName(const std::string& Folder, const std::string& Base)
{
    return groupLockName(orderfiles::orderJournal(Folder, Base));
}

std::string LockOrderForReading(FileGroupLock& Lock, const std::string& FileName)
{
    return lockForReading(Lock, FileName, "AuftragBelegt3", "SperreVerweigert3");
}

std::string LockOrderForReading(FileGroupLock& Lock, const std::string& FileName, TOrderCopy Copy)
{
    // Copy picks the closing text pair: the 4 keys for a copy to a medium, the 5 keys otherwise.
    const bool medium = Copy == TOrderCopy::ToMedium;
    return lockForReading(Lock, FileName, medium ? "AuftragBelegt4" : "AuftragBelegt5",
                          medium ? "SperreVerweigert4" : "SperreVerweigert5");
}

} // namespace velto
