// Reads an order the way the main window's open command does, without the
// window: every order file of the order, in name order, into one document.
#pragma once

#include "order/OrderFiles.h"
#include "common/Language.h"
#include "order/OrderUi.h"
#include "platform/PathUtil.h"

#include <string>

namespace velto {

// The document takes the first file's path (.S01). False when the name is
// not a valid order name (message to Ui) or no file of the order could be
// read.
inline bool OpenOrderFiles(TOrderDoc& Doc, const std::string& AnyOrderFile, TOrderUi* Ui)
{
    const std::string base = baseNamePart(AnyOrderFile);
    if (!IsValidOrderName(base)) {
        ShowMessage(Ui, NoZugriff, MsgBoxCaption, MbIconError);
        return false;
    }
    const std::string folder = folderPart(AnyOrderFile);
    Doc.OrderFileName = joinPath(folder, base + ".S01");
    Doc.Ord.Name = base;
    Doc.Ord.AuftrDatei = Doc.OrderFileName;
    // Every file of one save, as the open command reads them.
    FileGroupLock reading;
    if (const std::string refused = LockOrderForReading(reading, AnyOrderFile); !refused.empty()) {
        ShowMessage(Ui, refused, MsgBoxCaption, MbIconError);
        return false;
    }
    bool any = false;
    for (const std::string& f : FindOrderFiles(folder, base)) {
        if (!LoadOrderFile(Doc, f, false, Ui))
            return false;
        any = true;
    }
    return any;
}

} // namespace velto
