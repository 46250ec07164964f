// The import walked as a user walks it: a parts list imported through the
// main window's menu and the touch file dialog, in both languages.
#include "Walk.h"

#include "exchange/ImpForm.h"
#include "order/OrderFiles.h"

#include <QFile>

#include <unistd.h>

using namespace velto;
using namespace velto::testing;

namespace {

class ImportWalkTest : public Walk {};

} // namespace

// A parts list imported through the main window's menu, in both languages:
// the rows the import will not take are listed in the import window and
// named in the question before anything is written; "No" writes nothing,
// "Yes" writes the order with the other rows.
TEST_F(ImportWalkTest, ListsTheRowsItWillNotTakeAndAsksFirst)
{
    WriteAll(folder_ + "Treiber/Teile.ueb",
             "[Daten]\r\nName=Teileliste CSV\r\nStkliste=*.csv\r\nSeparator=;\r\nHeader=1\r\n");
    WriteIniStr("System", "Treiber", "Teile.ueb", Konfig());
    WriteIniStr("System", "ImportPfad", folder_, Konfig());
    WriteAll(folder_ + "kueche.csv", "\xEF\xBB\xBF" "Aufkb;Plakb;Zuslange;Zusbreite;Stuck;Teilbez\r\n"
                                     "Kueche;Spanplatte 19;720;560;2;Seite\r\n"
                                     "Kueche;Spanplatte 19;0;560;1;Boden\r\n"
                                     "Kueche;HDF 3;700;500;-5;Rueckwand\r\n");
    for (const char* language : {"Deutsch", "English"}) {
        SCOPED_TRACE(language);
        WriteIniStr("Sprache", "AktSprachFile", language, folder_ + "velto_plan.ini");
        delete main_;
        main_ = nullptr;
        Open();
        for (const int answer : {IDNO, IDYES}) {
            std::vector<std::string> dialogs;
            TZEQTouchDlg::SetResponder([&](TTouchDlgForm& dlg) {
                dialogs.push_back(dlg.windowTitle().toStdString());
                if (dlg.Edit1->isEnabled()) {
                    dlg.Edit1->selectAll();
                    QTest::keyClicks(dlg.Edit1, "Kueche"); // the order's name, as proposed
                } else {
                    const int row = dlg.ShellListView1->RowOf("kueche.csv");
                    ASSERT_GE(row, 0);
                    dlg.ShellListView1->Select({row}, row);
                    dlg.ShellListView1Click();
                }
                QTest::mouseClick(dlg.OKBtn, Qt::LeftButton, {}, QPoint(5, 5));
            });
            // The question comes while the import window shows every row.
            QStringList listed;
            bool windowShown = false;
            TZEQBox::SetResponder([&](TZEQMBox& box) {
                messages_.push_back(box.Label1->text().toStdString());
                if (auto* f = qobject_cast<TFormImp*>(main_->ActiveChild())) {
                    windowShown = f->isVisible() && !f->visibleRegion().isEmpty();
                    for (int i = 0; i < f->NichtUebernommen->count(); ++i)
                        listed << f->NichtUebernommen->item(i)->text();
                }
                return messages_.size() == 1 ? answer : IDYES;
            });
            messages_.clear();
            ::unlink((folder_ + "Auftraege/Kueche.S01").c_str());
            Menu(ui().MMAuftr, ui().MMAuftrImport);
            auto* form = qobject_cast<TFormImp*>(main_->ActiveChild());
            ASSERT_NE(form, nullptr);
            EXPECT_TRUE(windowShown);
            const bool german = std::string(language) == "Deutsch";
            EXPECT_EQ(listed, (german ? QStringList{"kueche.csv, Zeile 3: Zuslange ist 0",
                                                    "kueche.csv, Zeile 4: Stuck -5 (erlaubt: 0 \u2026 1000000000)"}
                                      : QStringList{"kueche.csv, line 3: Zuslange is 0",
                                                    "kueche.csv, line 4: Stuck -5 (allowed: 0 \u2026 1000000000)"}));
            ASSERT_FALSE(messages_.empty());
            EXPECT_EQ(messages_[0].rfind(german ? "Diese Zeilen werden nicht übernommen:\nkueche.csv, Zeile 3"
                                                : "These rows will not be imported:\nkueche.csv, line 3",
                                         0),
                      0u)
                << messages_[0];
            if (answer == IDNO) {
                EXPECT_EQ(messages_.size(), 1u);
                EXPECT_EQ(dialogs.size(), 1u); // no order dialog
                EXPECT_FALSE(QFile::exists(QString::fromStdString(folder_ + "Auftraege/Kueche.S01")));
            } else {
                TOrderDoc doc;
                ASSERT_TRUE(OpenOrderFiles(doc, folder_ + "Auftraege/Kueche.S01", nullptr));
                ASSERT_EQ(doc.Ord.Elemente.size(), 1u);
                EXPECT_EQ(doc.Ord.Elemente[0]->Teilbez.str(), "Seite");
            }
            Click(form->ZeqaTast1);
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}
