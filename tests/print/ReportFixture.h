// A copy of the shipped program folder, a fake printer list and a preview
// control for the list reports, the cutting-time report and the order
// window's print selection.
#pragma once

#include "common/Defaults.h"
#include "common/Language.h"
#include "common/Paths.h"
#include "common/Records.h"
#include "print/PPreview.h"
#include "print/PrintPreview.h"
#include "tests/print/PrintFixture.h"
#include "tests/support/FileBytes.h"

#include <filesystem>

namespace velto::testing {

inline Currency Mm(int v) { return Currency::fromInt(v); }

class ReportFixture : public PrintFixture {
protected:
    void SetUp() override
    {
        PrintFixture::SetUp();
        std::filesystem::copy(std::string(VELTO_SOURCE_DIR) + "/data", folder_,
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        InitPaths(folder_);
        ReloadLanguageFile();
        LoadKonfigDefaults(KonfigDatei);
        preview_.UsePrinterOptions = false;
        ActivePreview = &preview_;
        order_.Name = "Auftrag7";
    }
    // Puts a section of the test's own into PrintDef.txt, in place of the
    // shipped section of that name (the first section of a name wins).
    void AppendPrintDef(const std::string& text)
    {
        const std::string path = folder_ + "Daten/PrintDef.txt";
        std::string bytes = test::readBytes(path);
        const std::string head = text.substr(0, text.find("\r\n"));
        const std::size_t at = bytes.find(head + "\r\n");
        if (at != std::string::npos) {
            const std::size_t next = bytes.find("\r\n[", at + head.size());
            bytes.erase(at, next == std::string::npos ? std::string::npos : next + 2 - at);
        }
        test::writeBytes(path, bytes + "\r\n" + text);
    }
    TMOrd& AddMaterial(const std::string& name)
    {
        auto m = std::make_unique<TMOrd>();
        m->Material = name;
        order_.Materialien.push_back(std::move(m));
        return *order_.Materialien.back();
    }
    TSTKL& AddElement(int elnr, const std::string& material)
    {
        auto e = std::make_unique<TSTKL>();
        e->ElNr = elnr;
        e->Plakb = material;
        e->Teilbez = "Teil" + std::to_string(elnr);
        e->stuck = 2;
        e->Zuslange = Mm(800);
        e->Zusbreite = Mm(400);
        order_.Elemente.push_back(std::move(e));
        return *order_.Elemente.back();
    }
    int CountText(const QString& text) const
    {
        int n = 0;
        for (int p = 0; p < preview_.TotalPages(); ++p)
            for (const TPageOp& op : preview_.Page(p).Ops)
                if (op.Kind == TPageOp::opText && op.Text == text)
                    ++n;
        return n;
    }
    const TPageOp* Find(int page, const std::string& text) const
    {
        return FindText(preview_.Page(page), QString::fromStdString(text));
    }

    TPrintPreview preview_;
    TOrdDat order_;
};

} // namespace velto::testing
