// Another instance saving an order, as the readers of an order meet it: the
// child of an OtherProcess holds the order's lock as a save holds it.
#pragma once

#include "order/files/OrderFiles.h"
#include "platform/FileLock.h"
#include "tests/support/OtherProcess.h"

#include <chrono>
#include <string>

namespace velto::test {

// In the child: takes the lock of the order Base in Folder as a save takes
// it, says 's' once it holds it and keeps it until the test ends its side.
// 1 when the lock could not be had.
inline int HoldOrderSave(OtherProcess& P, const std::string& Folder, const std::string& Base)
{
    FileGroupLock lock;
    if (lock.acquire(OrderLockName(Folder, Base), LockKind::Exclusive, std::chrono::milliseconds(0))
        != FileGroupLock::Result::Held)
        return 1;
    P.say('s');
    char c;
    P.hear(c);
    return 0;
}

} // namespace velto::test
