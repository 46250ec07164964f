// The import window: the lists it shows, its questions through its message
// box, and the OK button that appears when the run is over.

#include "tests/support/ImpFormProbe.h"
#include "ImportSupport.h"
#include "tests/support/ControlsProbe.h"

#include "controls/ZEQBox.h"
#include "controls/ZEQPages.h"
#include "exchange/ImpForm.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

using namespace velto;
using namespace velto::test;
using Probe = TFormImpProbe;

namespace {

// The window with its order dialog answered by the test.
class TestFormImp : public TFormImp {
public:
    std::deque<std::string> orders;
    bool ChooseOrderFile(const std::string&, const std::string&, std::string& FileName) override
    {
        if (orders.empty())
            return false;
        FileName = orders.front();
        orders.pop_front();
        return true;
    }
};

QStringList items(const QListWidget* l)
{
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}

} // namespace

TEST(ImportWindow, RunsTheImportAndClosesOnOk)
{
    ProgramFolder pf;
    writeBytes(pf.driver("teile.ueb"),
               "[Daten]\r\nName=Teileliste\r\nSeparator=;\r\n[Stuckliste]\r\nAufkb=1\r\nPlakb=2\r\nZuslange=3\r\n"
               "Zusbreite=4\r\n");
    writeBytes(pf.file("teile.csv"), "K1;Eiche;500;300\r\nK2;Buche;400;200\r\nk1;Eiche;100;100\r\n");
    std::vector<std::string> asked;
    TZEQBox::SetResponder([&](TZEQMBox&) {
        asked.push_back("box");
        return IDYES;
    });

    QPointer<TestFormImp> form = new TestFormImp;
    EXPECT_FALSE(Probe::ZeqaTast1(form)->isVisibleTo(form));
    EXPECT_FALSE(Probe::Auftrage(form)->isEnabled());
    EXPECT_EQ(Probe::Label2(form)->text(), QStringLiteral("Aufträge"));
    form->orders = {pf.order("K1"), pf.order("K2")};
    QStringList files{QString::fromStdString(pf.file("teile.csv"))};
    form->ImportFiles("teile.ueb", files);
    TZEQBox::SetResponder(nullptr);

    EXPECT_EQ(form->windowTitle(), QStringLiteral("Teileliste"));
    EXPECT_EQ(items(Probe::Importdateien(form)), QStringList{"teile.csv"});
    EXPECT_EQ(items(Probe::Auftrage(form)), (QStringList{"K1", "K2"}));
    EXPECT_EQ(items(Probe::Materialien(form)), (QStringList{"Eiche", "Buche"}));
    EXPECT_EQ(asked.size(), 2u); // one question per new material
    EXPECT_EQ(pf.names(Materiallistenpfad), (std::vector<std::string>{"Buche.vmf", "Eiche.vmf"}));
    EXPECT_EQ(pf.names(Stucklistenpfad), (std::vector<std::string>{"K1.S01", "K1.Z01", "K2.S01", "K2.Z01"}));
    EXPECT_EQ(form->Run().Elemente().size(), 3u);

    EXPECT_TRUE(Probe::ZeqaTast1(form)->isVisibleTo(form));
    Probe::ZeqaTast1(form)->Click();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
}

// A damaged input gives a note for nearly every line: the list names the
// first notes, as many as the run holds, and counts the others in its
// last line; the
// box names the first two and counts the rest as the list holds them, all
// of it in sight in the box.
TEST(ImportWindow, ListsTheFirstNotesOfAnInputOfManyAndCountsTheRest)
{
    ProgramFolder pf;
    writeBytes(pf.driver("teile.ueb"),
               "[Daten]\r\nName=Teileliste\r\nSeparator=;\r\n[Stuckliste]\r\nAufkb=1\r\nPlakb=2\r\nZuslange=3\r\n"
               "Zusbreite=4\r\n");
    constexpr std::size_t Rows = 12000;
    static_assert(Rows > TImportNotes::DefaultHeld);
    std::string input;
    for (std::size_t i = 0; i < Rows; ++i)
        input += "x\n";
    writeBytes(pf.file("teile.csv"), input);
    std::vector<std::string> boxes;
    TZEQBox::SetResponder([&](TZEQMBox& box) {
        boxes.push_back(box.Text());
        const QLabel* text = TZEQMBoxProbe::Label1(box);
        const QRect needed = text->fontMetrics().boundingRect(QRect(QPoint(), text->size()),
                                                              Qt::TextWordWrap, text->text());
        EXPECT_LE(needed.height(), text->height()) << box.Text();
        return IDYES;
    });
    QPointer<TestFormImp> form = new TestFormImp;
    QStringList files{QString::fromStdString(pf.file("teile.csv"))};
    form->ImportFiles("teile.ueb", files);
    TZEQBox::SetResponder(nullptr);

    ASSERT_EQ(form->Run().Notes().size(), Rows);
    const QListWidget* list = Probe::Hinweise(form);
    ASSERT_EQ(static_cast<std::size_t>(list->count()), TImportNotes::DefaultHeld + 1);
    EXPECT_EQ(list->item(0)->text().toStdString(), ImportNoteText(form->Run().Notes()[0]));
    EXPECT_EQ(list->item(list->count() - 1)->text(), QStringLiteral("(+2000 weitere, hier nicht aufgeführt)"));

    ASSERT_FALSE(boxes.empty());
    const std::string& box = boxes.front();
    const auto lines = QString::fromStdString(box).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 5) << box;
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(lines[1 + i].toStdString(), ImportNoteText(form->Run().Notes()[i]));
    // 2 named and 9998 more make the 10000 of the list; 2000 are in neither.
    EXPECT_EQ(lines[3], QStringLiteral("(+9998 weitere, siehe die Liste im Importfenster)"));
    EXPECT_EQ(lines[4], QStringLiteral("(+2000 weitere, auch dort nicht aufgeführt)"));
    delete form;
}
