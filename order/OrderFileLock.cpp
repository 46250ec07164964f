// Saves and readers of one order at the same time: the order's lock, how
// long they wait for it, and what the operator is told when it stays held.
#include "order/OrderFileParts.h"

#include "common/Language.h"
#include "platform/PathUtil.h"

#include <atomic>

namespace velto {

namespace {

std::atomic<long long> lockWaitMs{0};

} // namespace

namespace orderfiles {

std::chrono::milliseconds orderLockWait()
{
    const long long ms = lockWaitMs.load();
    return ms > 0 ? std::chrono::milliseconds(ms) : OrderLockWait;
}

} // namespace orderfiles

void setOrderLockWait(std::chrono::milliseconds Wait)
{
    lockWaitMs.store(Wait.count());
}

std::string OrderLockName(const std::string& Folder, const std::string& Base)
{
    return groupLockName(orderfiles::orderJournal(Folder, Base));
}

std::string OrderBusyMessage(const std::string& FileName, bool Saving)
{
    return FileName + " " + LangText("ERROR", "AuftragBelegt1") + "\r"
        + (Saving ? LangText("ERROR", "AuftragBelegt2") : LangText("ERROR", "AuftragBelegt3"));
}

bool LockOrderForReading(FileGroupLock& Lock, const std::string& Folder, const std::string& Base)
{
    return Lock.acquire(OrderLockName(Folder, Base), LockKind::Shared, orderfiles::orderLockWait())
        != FileGroupLock::Result::Busy;
}

} // namespace velto
