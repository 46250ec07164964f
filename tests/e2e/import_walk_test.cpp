// The import walked as a user walks it: parts lists imported through the
// main window's menu and the touch file dialog, in both languages and both
// units; orders imported together, each opened and tested for its run.
#include "Walk.h"

#include "tests/support/ImpFormProbe.h"

#include "order/files/OrderFiles.h"

#include <QFile>
#include <QListWidget>

#include <unistd.h>

#include <algorithm>
#include <map>
#include <tuple>

using namespace velto;
using namespace velto::testing;

namespace {

class ImportWalkTest : public Walk {};

std::vector<std::string> items(const QListWidget* l)
{
    std::vector<std::string> out;
    for (int i = 0; i < l->count(); ++i)
        out.push_back(l->item(i)->text().toStdString());
    return out;
}

} // namespace

// Three files chosen at once: a parts list with bad rows, one whose caption
// stands in two columns (the later one is read), and an empty one. Before
// anything is written the import window lists what is not imported as the
// files give it, and one message names it; then the order is written with
// every other row, as read, in millimetres whatever unit the program shows.
TEST_F(ImportWalkTest, NamesWhatItDoesNotTakeAndImportsTheRest)
{
    WriteAll(folder_ + "Treiber/Teile.ueb",
             "[Daten]\r\nName=Teileliste CSV\r\nStkliste=*.csv\r\nSeparator=;\r\nHeader=1\r\n");
    WriteIniStr("System", "Treiber", "Teile.ueb", Konfig());
    WriteIniStr("System", "ImportPfad", folder_ + "Import/", Konfig());
    QDir().mkpath(QString::fromStdString(folder_ + "Import"));
    const std::string head = "Aufkb;Plakb;Zuslange;Zusbreite;Stuck;Teilbez\r\n";
    WriteAll(folder_ + "Import/kueche.csv", "\xEF\xBB\xBF" + head
                                                + "Kueche;Spanplatte 19;720;560;2;Seite\r\n"
                                                  "Kueche;Spanplatte 19;0;560;1;Boden\r\n"
                                                  "Kueche;HDF 3;700;500;-5;Rueckwand\r\n"
                                                  "Kueche;Spanplatte 19;600;400;1;\"T\xC3\xBCr\nlinks\";303;1\r\n"
                                                  "Kueche;Spanplatte 19;500;100;99999999999;Sockel\r\n");
    WriteAll(folder_ + "Import/doppelt.csv", "Aufkb;Plakb;Zuslange;Zuslange;Zusbreite;Teilbez\r\n"
                                             "Kueche;Spanplatte 19;700;810;300;Tablar\r\n");
    WriteAll(folder_ + "Import/leer.csv", "");

    std::map<int, std::string> orderFiles; // by unit: the bytes of Kueche.S01 and Kueche.S02
    for (const char* language : {"Deutsch", "English"}) {
        for (const int unit : {0, 1}) {
            SCOPED_TRACE(std::string(language) + (unit ? " inch" : " mm"));
            const bool german = std::string(language) == "Deutsch";
            WriteIniStr("Sprache", "AktSprachFile", language, folder_ + "velto_plan.ini");
            WriteIniInt("System", "Masseinheit", unit, Konfig());
            delete main_;
            main_ = nullptr;
            Open();

            std::vector<std::string> dialogs;
            TZEQTouchDlg::SetResponder([&](TTouchDlgForm& dlg) {
                dialogs.push_back(dlg.windowTitle().toStdString());
                if (TTouchDlgProbe::Edit1(dlg)->isEnabled()) {
                    TTouchDlgProbe::Edit1(dlg)->selectAll();
                    QTest::keyClicks(TTouchDlgProbe::Edit1(dlg), "Kueche"); // the order's name, as proposed
                } else {
                    std::vector<int> rows;
                    for (const char* f : {"doppelt.csv", "kueche.csv", "leer.csv"})
                        rows.push_back(TTouchDlgProbe::ShellListView1(dlg)->RowOf(f));
                    ASSERT_TRUE(std::none_of(rows.begin(), rows.end(), [](int r) { return r < 0; }));
                    TTouchDlgProbe::ShellListView1(dlg)->Select(rows, rows.back());
                    dlg.ShellListView1Click();
                }
                QTest::mouseClick(TTouchDlgProbe::OKBtn(dlg), Qt::LeftButton, {}, QPoint(5, 5));
            });
            // The message comes while the import window shows every note.
            std::vector<std::string> listed;
            bool windowShown = false;
            TZEQBox::SetResponder([&](TZEQMBox& box) {
                messages_.push_back(box.Text());
                if (auto* f = qobject_cast<TFormImp*>(main_->ActiveChild())) {
                    windowShown = f->isVisible() && !f->visibleRegion().isEmpty();
                    if (listed.empty())
                        listed = items(TFormImpProbe::Hinweise(f));
                }
                return IDOK;
            });
            messages_.clear();
            for (const char* f : {"Kueche.S01", "Kueche.S02", "Kueche.Z01", "Kueche.Z02"})
                ::unlink((folder_ + "Auftraege/" + f).c_str());
            Menu(ui().MMAuftr, ui().MMAuftrImport);
            auto* form = qobject_cast<TFormImp*>(main_->ActiveChild());
            ASSERT_NE(form, nullptr);
            EXPECT_TRUE(windowShown);

            // The files in the order the dialog hands them over: the one
            // touched last first.
            using Texts = std::vector<std::string>;
            const Texts expected =
                german ? Texts{"leer.csv: enthält keine Zeilen",
                               "doppelt.csv: die Überschrift \"Zuslange\" steht in den Spalten 3, 4; gelesen wird "
                               "Spalte 4",
                               "kueche.csv, Zeile 3 nicht übernommen: Zuslange ist 0",
                               "kueche.csv, Zeile 6 nicht übernommen: Bruchstück der Zeile 5 (ein Zeilenumbruch in "
                               "Anführungszeichen teilt sie)",
                               "kueche.csv, Zeile 7: Stuck 99999999999 liegt außerhalb des Zahlbereichs und wird als 0 "
                               "gelesen"}
                       : Texts{"leer.csv: holds no rows",
                               "doppelt.csv: the caption \"Zuslange\" stands in columns 3, 4; the import reads column 4",
                               "kueche.csv, line 3 not imported: Zuslange is 0",
                               "kueche.csv, line 6 not imported: fragment of line 5 (a line break inside quotes splits "
                               "it)",
                               "kueche.csv, line 7: Stuck 99999999999 is beyond the number range and is read as 0"};
            EXPECT_EQ(listed, expected);
            EXPECT_EQ(items(TFormImpProbe::Hinweise(form)), expected);
            // One message before the order dialog, naming the first notes.
            ASSERT_EQ(messages_.size(), 1u);
            EXPECT_EQ(messages_[0],
                      (german ? "Nicht alles wird so übernommen, wie es in den Dateien steht:\n"
                              : "Not everything is imported as the files give it:\n")
                          + expected[0] + "\n" + expected[1]
                          + (german ? "\n(+3 weitere, siehe die Liste im Importfenster)"
                                    : "\n(+3 more, see the list in the import window)"));
            EXPECT_EQ(dialogs.size(), 2u); // the files, then the order's name
            // The fragment leaves no material behind.
            EXPECT_EQ(items(TFormImpProbe::Materialien(form)), (std::vector<std::string>{"Spanplatte 19", "HDF 3"}));
            EXPECT_FALSE(QFile::exists(QString::fromStdString(folder_ + "Material/303.vmf")));

            TOrderDoc doc;
            ASSERT_TRUE(OpenOrderFiles(doc, folder_ + "Auftraege/Kueche.S01", nullptr));
            std::vector<std::tuple<std::string, int, int64_t>> rows;
            for (const auto& e : doc.Ord.Elemente)
                rows.emplace_back(e->Teilbez.str(), e->stuck, e->Zuslange.toInt());
            // The shelf takes its length from the later of its two columns.
            EXPECT_EQ(rows, (std::vector<std::tuple<std::string, int, int64_t>>{{"Tablar", 1, 810},
                                                                               {"Seite", 2, 720},
                                                                               {"Rueckwand", -5, 700},
                                                                               {"Tür", 1, 600},
                                                                               {"Sockel", 0, 500}}));
            const std::string bytes =
                ReadAll(folder_ + "Auftraege/Kueche.S01") + ReadAll(folder_ + "Auftraege/Kueche.S02");
            if (orderFiles.count(unit) == 0)
                orderFiles[unit] = bytes;
            EXPECT_EQ(bytes, orderFiles[unit]);
            Click(TFormImpProbe::ZeqaTast1(form));
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // The files hold millimetres in either unit.
    EXPECT_EQ(orderFiles[0], orderFiles[1]);
}

// Two orders imported together from one list, every row with a block that
// does not fit its two members (500 + kerf + 500 in 1000), all of block
// number 1: opened and run, each order lists the faults of its own blocks
// only, and "Element zeigen" leads from each to its member row.
TEST_F(ImportWalkTest, EachOrderListsTheFaultsOfItsOwnBlocks)
{
    WriteAll(folder_ + "Treiber/Block.ueb", "[Daten]\r\nName=Bloecke\r\nStkliste=*.txt\r\n[Stuckliste]\r\n"
                                            "Zuslange=1,4\r\nZusbreite=5,4\r\nPlakb=9,13\r\nAufkb=22,4\r\n"
                                            "Teilbez=26,6\r\nBlockDaten=32,2\r\n");
    WriteIniStr("System", "Treiber", "Block.ueb", Konfig());
    WriteIniStr("System", "ImportPfad", folder_ + "Import/", Konfig());
    QDir().mkpath(QString::fromStdString(folder_ + "Import"));
    std::string list;
    for (const char* row : {"BLK1 Teil1", "BLK2 Teil2", "BLK1 Teil3", "BLK1 Teil4", "BLK1 Teil5"}) {
        std::string line = std::string("05000600Spanplatte 19") + row + "2,";
        for (int m = 0; m < 2; ++m) {
            line += "0001 001000 000600 0001 0 0 0 0 000500 000600 0";
            line.resize(33 + 48 * (m + 1), ' ');
        }
        list += line + "\r\n";
    }
    WriteAll(folder_ + "Import/bloecke.txt", list);

    Open();
    std::deque<std::string> names{"BLK1", "BLK2"};
    TZEQTouchDlg::SetResponder([&](TTouchDlgForm& dlg) {
        if (TTouchDlgProbe::Edit1(dlg)->isEnabled()) {
            TTouchDlgProbe::Edit1(dlg)->selectAll();
            QTest::keyClicks(TTouchDlgProbe::Edit1(dlg), QString::fromStdString(names.front()));
            names.pop_front();
        } else {
            // The list to import, then the orders opened (OpenOrder).
            const std::string file = typed_.empty() ? "bloecke.txt" : typed_;
            typed_.clear();
            const int row = TTouchDlgProbe::ShellListView1(dlg)->RowOf(file);
            ASSERT_GE(row, 0) << file;
            TTouchDlgProbe::ShellListView1(dlg)->Select({row}, row);
            dlg.ShellListView1Click();
        }
        QTest::mouseClick(TTouchDlgProbe::OKBtn(dlg), Qt::LeftButton, {}, QPoint(5, 5));
    });
    Menu(ui().MMAuftr, ui().MMAuftrImport);
    auto* form = qobject_cast<TFormImp*>(main_->ActiveChild());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(messages_, std::vector<std::string>{});
    EXPECT_TRUE(names.empty());
    Click(TFormImpProbe::ZeqaTast1(form));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const std::map<std::string, std::vector<std::string>> parts = {
        {"BLK1.S01", {"Teil1", "Teil3", "Teil4", "Teil5"}},
        {"BLK2.S01", {"Teil2"}},
    };
    for (const auto& [order, rows] : parts) {
        SCOPED_TRACE(order);
        TFormAuftr* w = OpenOrder(order);
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(w->RowCount(), static_cast<int>(rows.size()));
        EXPECT_EQ(w->Doc().Ord.Blocke.size(), rows.size());
        Click(Probe::optibutton(w));
        TErrorPanel* e = w->ErrorPanel();
        ASSERT_TRUE(e->isVisible());
        EXPECT_EQ(Probe::ErrorGrid(w)->rowCount(), static_cast<int>(rows.size()) + 1) << "the faults and the empty row";
        std::vector<std::string> shown;
        for (int i = 0; i + 1 < Probe::ErrorGrid(w)->rowCount(); ++i) {
            EXPECT_EQ(Probe::ErrorGrid(w)->item(i, 3)->text().toStdString(), LangText("Error", "Error26"));
            Probe::ErrorGrid(w)->setCurrentCell(i, 0);
            w->StklPage()->ClearErrorRow();
            Click(Probe::Button7(w));
            EXPECT_FALSE(e->isVisible());
            // The member row marked (from 1), none when the block's member
            // is no row of the order.
            const int row = w->StklPage()->ChosenErrorRow();
            shown.push_back(row >= 1 && row <= w->RowCount()
                                ? w->Doc().Ord.Elemente[static_cast<std::size_t>(row - 1)]->Teilbez.str()
                                : "no row");
            e->ShowErrors();
        }
        EXPECT_EQ(shown, rows);
        Menu(ui().MMAuftr, ui().MMAuftrExit);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
