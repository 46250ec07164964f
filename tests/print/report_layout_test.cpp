// Every report laid out on the shipped layouts with a realistic order
// after a run (several materials, more than fifty rows, long designations,
// four-digit counts), in German and English, millimetres and inches,
// portrait and landscape A4. What the preview records must keep 5 mm from
// every edge of the paper, where printers can still print, and no two
// texts, no text and rule may print over each other.
//
// With VELTO_REPORT_PDF set to a folder, every report is also written
// there as a PDF, to be looked at.
#include "ReportFixture.h"

#include "common/Ini.h"
#include "controls/ZEQBmps.h"
#include "controls/ZEQCheckbox.h"
#include "print/ListReports.h"
#include "print/PlanReports.h"
#include "print/PrintPage.h"
#include "print/TimeReport.h"

#include <QPrinter>

#include <functional>

using namespace velto;
using namespace velto::testing;

namespace {

// One test variant: the three switches each instance runs with, combined eight ways in the
// instantiation at the end of the file.
struct TVariant {
    bool English;
    bool Inch;
    bool Landscape;
};

// Builds both the test name suffix and the PDF file suffix, for example {true, false, true} gives
// "EnglishMmLandscape".
std::string VariantName(const TVariant& v)
{
    return std::string(v.English ? "English" : "German") + (v.Inch ? "Inch" : "Mm") +
           (v.Landscape ? "Landscape" : "Portrait");
}

// Texts closer than this side by side run together on paper. A value and
// its unit text are set 0.8 mm apart by the cutting-time report.
constexpr int MinTextGap = 50;

// Half-open ranges, so ranges that only touch do not overlap: 0..10 and 10..20 give 10 < 20 but
// not 10 < 10, hence false.
bool Overlap(int a1, int a2, int b1, int b2) { return a1 < b2 && b1 < a2; }

// What is wrong on one page: anything closer than 5 mm to the paper's
// edge, texts side by side closer than MinTextGap, a horizontal rule
// through a text. Texts inside the cutting-plan drawing (labels on the
// parts) are only checked against the page.
std::vector<std::string> PageFaults(const TPreviewPage& Page, QSize Paper)
{
    std::vector<std::string> faults;
    // The allowed area is inset 500 units on every side, which is the 5 mm named above; a box must
    // lie wholly inside it.
    const QRect page(QPoint(500, 500), QPoint(Paper.width() - 500, Paper.height() - 500));
    // The drawing is the bounding box of every rectangle op on the page. A null QRect united with
    // a rectangle yields that rectangle, and with no rectangles it stays null and contains
    // nothing, so every text is then checked.
    QRect drawing;
    for (const TPageOp& op : Page.Ops)
        if (op.Kind == TPageOp::opRect)
            drawing = drawing.united(op.Box.normalized());
    std::vector<const TPageOp*> texts;
    for (const TPageOp& op : Page.Ops) {
        const QRect box = op.Box.normalized();
        // The edge check covers every kind of op, not just texts, and uses the normalized box so
        // that lines drawn right to left or bottom to top are measured correctly.
        if (!page.contains(box))
            faults.push_back("off the page: " +
                             (op.Kind == TPageOp::opText ? op.Text.toStdString() : "op " + std::to_string(op.Kind)) +
                             " at " + std::to_string(box.left()) + "," + std::to_string(box.top()) + " to " +
                             std::to_string(box.right()) + "," + std::to_string(box.bottom()));
        // Only texts outside the drawing take part in the pairwise and rule checks below; part
        // labels may crowd each other.
        if (op.Kind == TPageOp::opText && !drawing.contains(box))
            texts.push_back(&op);
    }
    // Each pair of texts is compared once, j starting after i.
    for (size_t i = 0; i < texts.size(); ++i) {
        const QRect a = texts[i]->Box;
        for (size_t j = i + 1; j < texts.size(); ++j) {
            const QRect b = texts[j]->Box;
            // Ends are top plus height rather than bottom(), because QRect::bottom() is one less;
            // texts on different rows are skipped.
            if (!Overlap(a.top(), a.top() + a.height(), b.top(), b.top() + b.height()))
                continue;
            // Widens a by MinTextGap on both sides. If a spans 1000 to 1500 and b starts at 1540,
            // then 1540 < 1550 and a fault is recorded; if b starts at 1550, there is none.
            if (Overlap(a.left() - MinTextGap, a.left() + a.width() + MinTextGap, b.left(), b.left() + b.width()))
                faults.push_back("texts run together: \"" + texts[i]->Text.toStdString() + "\" and \"" +
                                 texts[j]->Text.toStdString() + "\" at y " + std::to_string(a.top()));
        }
    }
    for (const TPageOp& op : Page.Ops) {
        // Only horizontal rules are checked; vertical and slanted lines never count as running
        // through a text.
        if (op.Kind != TPageOp::opLine || op.Box.top() != op.Box.bottom())
            continue;
        const int y = op.Box.top();
        const int x1 = std::min(op.Box.left(), op.Box.right()), x2 = std::max(op.Box.left(), op.Box.right());
        for (const TPageOp* t : texts) {
            const QRect b = t->Box;
            // Strict comparisons, so a rule lying on a text's top edge or at top plus height is
            // allowed; only a rule strictly inside the text's height counts.
            if (y > b.top() && y < b.top() + b.height() && Overlap(x1, x2, b.left(), b.left() + b.width()))
                faults.push_back("rule at y " + std::to_string(y) + " through \"" + t->Text.toStdString() + "\"");
        }
    }
    return faults;
}

// Builds one cutting-plan part from millimetre corners. Length and width are derived from them: 0,
// 0, 440, 370 gives 440 by 370 mm. The letter follows typ: 1 gives E, 2 gives B, 3 gives F, any
// other R. The edge texts are the same for every part.
TVTeil Part(int nr, int typ, int x1, int y1, int x2, int y2, const std::string& name)
{
    TVTeil t;
    t.Nr = nr;
    t.TeilId = nr;
    t.Typ = typ;
    t.Art = typ == 1 ? "E" : typ == 2 ? "B" : typ == 3 ? "F" : "R";
    t.Kantencode = "VHLR";
    t.PosText = "P" + std::to_string(1000 + nr);
    t.Bezeichnung = name;
    t.X1 = Mm(x1);
    t.Y1 = Mm(y1);
    t.X2 = Mm(x2);
    t.Y2 = Mm(y2);
    t.Lange = Mm(x2 - x1);
    t.Breite = Mm(y2 - y1);
    t.AnzahlPlan = 2;
    t.KanteV = "ABS 2mm weiss";
    t.KanteH = "ABS 0,8 weiss";
    t.KanteL = "Eiche furniert";
    t.KanteR = "ABS 2mm weiss";
    t.DickeV = Currency::fromRaw(20000);
    t.DickeH = Currency::fromRaw(8000);
    t.DickeL = Currency::fromRaw(6000);
    t.DickeR = Currency::fromRaw(20000);
    return t;
}

// Cycled by index modulo 5 through order elements, strips and error rows, so every report meets
// the long last name.
const char* const Names[] = {"Seitenwand links Hochschrank 60", "Fachboden verstellbar Oberschrank",
                             "Rueckwand Unterschrank 80 cm", "Mittelseite Apothekerschrank",
                             "DECKPLATTE DURCHGEHEND ZEILE 3 LANG"}; // 35 wide letters: wider than its column

// Each instance sets language, unit and orientation before building the order, so every report
// runs under one variant.
class ReportLayout : public ReportFixture, public ::testing::WithParamInterface<TVariant> {
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        const TVariant v = GetParam();
        if (v.English) {
            SprachDatei = folder_ + "SPRACHEN/English.txt";
            ReloadLanguageFile();
        }
        // The unit is written to the configuration file and then loaded from it: 1 selects inches,
        // 0 millimetres.
        WriteIniInt("System", "Masseinheit", v.Inch ? 1 : 0, KonfigDatei);
        LoadMasseinheit();
        // The paper follows the printer, as in the program.
        preview_.UsePrinterOptions = true;
        // The orientation is set on the shared current printer, which is why TearDown puts it
        // back.
        CurrentPrinter().setPageOrientation(v.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        // Adds three small uniformly filled bitmaps to surfaces_, which only the cutting-plan
        // report receives.
        for (int k = 0; k < 3; ++k) {
            QImage img(60, 40, QImage::Format_RGB16);
            img.fill(QColor(230, 220, 200));
            surfaces_.BitMaps.BitMapAdd(img);
        }
        BuildOrder();
    }
    // The English variants set their language file.
    const LanguageFileScope language_;
    // Restores portrait and millimetres so the shared printer and the unit do not carry over into
    // later tests.
    void TearDown() override
    {
        CurrentPrinter().setPageOrientation(QPageLayout::Portrait);
        Masseinheit = 0;
        ReportFixture::TearDown();
    }

    // Three materials with 20 elements each (60 stuck-list rows), three plans of 33 parts each,
    // two usage rows and full time data per material, then 60 error rows. The material list gets
    // 50 plates and 40 filler parts, and the master list gets 40 materials.
    void BuildOrder()
    {
        order_.Name = "K2026-0815 Kueche Mueller";
        const char* const mats[] = {"Spanplatte Eiche Sonoma 19", "MDF roh 16 mm", "Multiplex Birke 18 mm"};
        // Pre-incremented and kept across materials, so elements are numbered 1001 to 1060.
        int elnr = 1000;
        for (int m = 0; m < 3; ++m) {
            TMOrd& mat = AddMaterial(mats[m]);
            mat.ErgebnisWert2 = m + 1;
            for (int i = 0; i < 20; ++i) {
                TSTKL& e = AddElement(++elnr, mats[m]);
                e.AufPos = "P" + std::to_string(1000 + i);
                e.Teilbez = Names[i % 5];
                // The counts run from 1250 to 1269, giving four-digit counts in every row.
                e.stuck = 1250 + i;
                e.Zuslange = Currency::fromRaw(27505000 + i * 10000);
                e.Zusbreite = Currency::fromRaw(6005000);
                e.drehbar = i % 2 == 0;
            }
            for (int k = 0; k < 3; ++k) {
                TSchnittplan p;
                p.Lange = Mm(2800);
                p.Breite = Mm(2070);
                p.Anzahl = 12 + k;
                p.PlattenArt = "S";
                p.PlattenNr = 1000 + k;
                p.Kennzeichen = k == 1;
                // Strips of equal parts, then blocks, filler parts and a
                // remnant; more than a page of table rows.
                int y = 0, nr = 0;
                // Five strips at y 0, 380, 760, 1140 and 1520, each holding six 440 by 370 parts
                // at x 0 to 2250, since 2700 + 450 exceeds 2800. The last strip ends at 1890,
                // below the bottom row. Part numbers repeat, because nr modulo 9 wraps across
                // strips.
                for (int s = 0; s < 5; ++s, y += 380)
                    for (int x = 0; x + 450 <= 2800; x += 450)
                        p.Teile.push_back(Part(100 + nr++ % 9 + s * 10, 1, x, y, x + 440, y + 370, Names[s]));
                // The bottom row from 1900 to 2060 is split at 900 and 1300 and fills the whole
                // 2800 width.
                p.Teile.push_back(Part(901, 2, 0, 1900, 900, 2060, "Block Korpus"));
                p.Teile.push_back(Part(902, 3, 900, 1900, 1300, 2060, "Fuellteil 400"));
                p.Teile.push_back(Part(903, 4, 1300, 1900, 2800, 2060, "Rest"));
                mat.Schnittplane.push_back(std::move(p));
            }
            for (int c = 0; c < 2; ++c) {
                TMatVerbrauch u;
                u.Name = c == 0 ? "Standardplatte 2800 x 2070" : "Reststueck 1500 x 800";
                u.Anzahl = 1250;
                u.Lange = Mm(2800);
                u.Breite = Mm(2070);
                u.Plattenflache = Currency::fromRaw(72450000);
                u.Teileflache = Currency::fromRaw(61234568);
                u.Restflache = Currency::fromRaw(5123457);
                u.Abfallanteil = Currency::fromRaw(154800);
                u.Preis = Currency::fromRaw(1234500);
                mat.Materialverbrauch.push_back(u);
            }
            mat.SumPlattenflache = Currency::fromRaw(144900000);
            mat.SumTeileflache = Currency::fromRaw(122469136);
            mat.SumRestflache = Currency::fromRaw(10246913);
            mat.Abfallanteil = Currency::fromRaw(154800);
            // These raw values exceed 32 bits, hence the LL suffix.
            mat.Plattenwert = Currency::fromRaw(17888050000LL);
            mat.Teilewert = Currency::fromRaw(15118814790LL);
            mat.Restwert = Currency::fromRaw(1264981460LL);
            TZeitdaten& z = mat.Zeitdaten;
            z.Maschinennummer = 4711;
            z.SchnittkostenproSTd = Currency::fromRaw(1255000);
            for (Currency* c : {&z.BZRohplatte, &z.BZFertigschnitt, &z.Wendezeit, &z.Zschliessen, &z.Zoffnen,
                                &z.DBhebensenken, &z.Sagewagen, &z.SDheben, &z.SDsenken, &z.RSBzeit, &z.PosZ,
                                &z.RustZeitWSchnitt, &z.PosZeitWSchnitt})
                *c = Currency::fromRaw(125000);
            for (Currency* c : {&z.SWGvor, &z.SWGruck, &z.BAGvor, &z.BAGruck})
                *c = Currency::fromRaw(1205000);
            for (Currency* c : {&z.maxSchnitthohe, &z.maxFrastiefe, &z.Schnittlangenoffset, &z.SDKollision,
                                &z.SDUberbreite, &z.Restschnittbereich})
                *c = Currency::fromRaw(1205000);
            // Fills every cut kind present in the material. 363725 seconds is 101:02:05, a
            // three-digit hour count.
            for (TSchnittzeit& s : mat.Schnittzeiten) {
                s.Zeit = 363725;
                s.Kosten = Currency::fromRaw(123456700);
                s.Lange = Currency::fromRaw(1234567890000LL);
                s.Lange2 = Currency::fromRaw(234567890000LL);
                s.Teilzeiten = {123456, 23456, 3456};
            }
        }
        // Sixty errors, more than a page, each with a long message text.
        for (int i = 0; i < 60; ++i)
            errors_.push_back({1000 + i, "Mass zu gross fuer Platte", Names[i % 5],
                               "Block kann nicht geschnitten werden (Maschinengrenze oder Lage der Teile)", 3});

        material_.Name = "Spanplatte Eiche Sonoma 19";
        material_.Param.RestBlinks = Mm(15);
        material_.Param.RestBrechts = Mm(15);
        material_.Param.RestBvorne = Mm(10);
        material_.Param.RestBhinten = Mm(10);
        for (int i = 0; i < 50; ++i) {
            TSTD b;
            b.Nr = i + 1;
            b.Lange = Mm(2800);
            b.Breite = Mm(2070);
            b.Stuck = Currency::fromInt(1250);
            b.Resstuck = 1000;
            b.Prioritat = 10;
            // Every other plate is marked for use and every third filler part below, so both
            // states of each checkbox are printed.
            b.STDverwenden = i % 2 == 0;
            b.Bezeichnung = "Standardplatte Lager Halle 3";
            material_.Platten.push_back(b);
        }
        for (int i = 0; i < 40; ++i) {
            TFullteil f;
            f.Nr = i + 1;
            f.Bezeichnung = "Fuellteil Sockelblende Zeile 2";
            f.Lange = Mm(2750);
            f.Breite = Mm(600);
            f.MaxStuckzahl = 1000;
            f.IstStuckzahl = 1250;
            f.Drehbar = true;
            f.Fverwenden = i % 3 == 0;
            material_.Fullteile.push_back(f);
        }
        // Named after the three materials plus the index, each with formats numbered 1000 to 1002.
        for (int i = 0; i < 40; ++i) {
            TMats m;
            m.Name = std::string(mats[i % 3]) + " " + std::to_string(i);
            for (int k = 0; k < 3; ++k)
                m.Formate.push_back({1000 + k, Mm(2800), Mm(2070), Currency::fromInt(1250), ""});
            masterList_.push_back(m);
        }
    }

    // Every report, by the name the PDF gets.
    std::vector<std::pair<std::string, std::function<void()>>> Reports()
    {
        // All three order materials are selected, so every list report covers the whole order.
        const TPrintChoices choices = {{"Spanplatte Eiche Sonoma 19", true},
                                       {"MDF roh 16 mm", true},
                                       {"Multiplex Birke 18 mm", true}};
        // One tick per material for the two plan reports.
        const std::vector<bool> ticked(3, true);
        return {
            {"Materialstamm", [this] { PrintMaterialMasterList("STD", masterList_, &bar_); }},
            {"Materialliste", [this] { PrintMaterialList("STD", material_, &bar_); }},
            {"Stueckliste", [this, choices] { PrintStklList("STKL", order_, choices, &bar_); }},
            {"Materialverbrauch", [this, choices] { PrintMvlOrErrorList("MVL", order_, errors_, choices, &bar_); }},
            {"Fehlerliste", [this, choices] { PrintMvlOrErrorList("ERR", order_, errors_, choices, &bar_); }},
            {"Schnittplan",
             [this, ticked] {
                 PrintCuttingPlans("SPLAN", order_, &surfaces_, 0xC0C0FF, 0x80FF80, 0xFFC080, 0x808080, ticked, &bar_);
             }},
            {"Pressplan", [this, ticked] { PrintPressPlans("SPLNX", order_, ticked, &bar_); }},
            {"Schnittzeit", [this, choices] { PrintCuttingTime("SZB", order_, choices, &bar_); }},
        };
    }

    // Passed to every report; errors_ feeds only the consumption and error lists, and material_
    // and masterList_ feed only their own lists.
    TZEQProgressBar bar_;
    TZEQBmp16Array surfaces_;
    TErrorArray errors_;
    TMatDat material_;
    std::vector<TMats> masterList_;
};

TEST_P(ReportLayout, EveryReportStaysOnThePageAndNothingPrintsOverAnother)
{
    // When the variable is unset the pointer is null and no PDF is written.
    const char* pdfFolder = std::getenv("VELTO_REPORT_PDF");
    for (auto& [name, print] : Reports()) {
        SCOPED_TRACE(name);
        print();
        ASSERT_GE(preview_.TotalPages(), 1);
        const QRect area = preview_.PrintableArea();
        // The printable area must be wider than tall exactly in landscape, which shows that the
        // printer's orientation reached the preview.
        ASSERT_EQ(area.width() > area.height(), GetParam().Landscape);
        std::vector<std::string> faults;
        // Faults are gathered from every page and prefixed with a page number counted from 1.
        for (int p = 0; p < preview_.TotalPages(); ++p)
            for (const std::string& f : PageFaults(preview_.Page(p), preview_.PaperSize()))
                faults.push_back("page " + std::to_string(p + 1) + ": " + f);
        // GoogleTest streams the message only when the expectation fails, so front() is never
        // called on an empty vector; at most three faults are shown.
        EXPECT_TRUE(faults.empty()) << faults.size() << " faults, first: " << faults.front()
                                    << (faults.size() > 1 ? "\nsecond: " + faults[1] : "")
                                    << (faults.size() > 2 ? "\nthird: " + faults[2] : "");
        // Switches the shared printer to PDF output and writes one file per report and variant,
        // such as Schnittplan-GermanMmPortrait.pdf.
        if (pdfFolder) {
            QPrinter& printer = CurrentPrinter();
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(std::string(pdfFolder) + "/" + name + "-" +
                                                             VariantName(GetParam()) + ".pdf"));
            EXPECT_TRUE(preview_.Print(printer));
        }
    }
}

// All eight combinations of language, unit and orientation, with test names taken from
// VariantName.
INSTANTIATE_TEST_SUITE_P(Shipped, ReportLayout,
                         ::testing::Values(TVariant{false, false, false}, TVariant{false, false, true},
                                           TVariant{false, true, false}, TVariant{false, true, true},
                                           TVariant{true, false, false}, TVariant{true, false, true},
                                           TVariant{true, true, false}, TVariant{true, true, true}),
                         [](const ::testing::TestParamInfo<TVariant>& i) { return VariantName(i.param); });

} // namespace
