// Saves and readers of one order at the same time: the order's lock, how
// long they wait for it, and what the operator is told when it stays held.
#include "order/OrderFileParts.h"

#include "common/Language.h"
#include "platform/PathUtil.h"

#include <atomic>

namespace velto {

namespace {

std::atomic<long long> lockWaitMs{0};

// The file's name, that another instance holds the order, and (NotDoneKey)
// what was not done.
std::string busyMessage(const std::string& FileName, const char* NotDoneKey)
{
    return FileName + " " + LangText("ERROR", "AuftragBelegt1") + "\r" + LangText("ERROR", NotDoneKey);
}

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

std::string OrderBusyMessage(const std::string& FileName, bool Saving)
{
    return busyMessage(FileName, Saving ? "AuftragBelegt2" : "AuftragBelegt3");
}

std::string OrderBusyMessage(const std::string& FileName, TOrderCopy Copy)
{
    return busyMessage(FileName, Copy == TOrderCopy::ToMedium ? "AuftragBelegt4" : "AuftragBelegt5");
}

bool LockOrderForReading(FileGroupLock& Lock, const std::string& Folder, const std::string& Base)
{
    return Lock.acquire(OrderLockName(Folder, Base), LockKind::Shared, orderfiles::orderLockWait())
        != FileGroupLock::Result::Busy;
}

} // namespace velto
