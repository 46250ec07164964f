#include "app/MatPages.h"

#include "common/FieldText.h"
#include "common/Ini.h"
#include "common/Language.h"
#include "common/Paths.h"
#include "common/QtText.h"
#include "common/Units.h"
#include "controls/MmInch.h"
#include "controls/ZEQCheckbox.h"
#include "controls/ZEQRadioButton.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace velto {

namespace {

void Name(QObject* o, const char* n) { o->setObjectName(QString::fromLatin1(n)); }

QLabel* MakeLabel(QWidget* Parent, const char* N)
{
    auto* l = new QLabel(Parent);
    Name(l, N);
    l->setTextFormat(Qt::PlainText);
    return l;
}

// A number edit of the page. A length holds millimetres and shows the
// display unit with the configured decimals; the price has cents. A typed
// value is kept as the material file holds it, lengths in tenths of a
// millimetre (three inch decimals show more than that), the price in
// hundredths (a pasted text may have more), so the edit shows what a save
// writes and a reopening shows.
TMmInch* MakeEdit(QWidget* Parent, const char* N, bool Length, double Min, double Max)
{
    auto* e = new TMmInch(Parent);
    Name(e, N);
    e->Tag = 1;
    e->SetValDezMM(Length ? MassDezimal : 2);
    e->SetValDezINCH(Length ? MassDezimal : 2);
    e->KeptDecimalsMM = Length ? 1 : 2;
    if (Length)
        ShowInDisplayUnit(*e);
    e->SetMinValue(Min);
    e->SetMaxValue(Max);
    return e;
}

// A number edit shows Value; the value it holds afterwards is remembered, so
// that taking it back can tell whether the operator changed it.
void ShowValue(TMmInch* e, Currency v)
{
    e->SetValue(v.toDouble());
    e->setProperty("shown", e->Value());
}

// The edit's value into Field when the operator changed it since it was
// shown or last taken.
void TakeValue(TMmInch* e, Currency& Field)
{
    if (e->Value() == e->property("shown").toDouble())
        return;
    Field = Currency::fromDouble(e->Value());
    e->setProperty("shown", e->Value());
}

const TMatGridPanel::TNames BoardNames{
    "STDGrid",
    {"ZEQRPanelClickBm14", "ZEQRPanelClickBm12", "ZEQRPanelClickBm13", "ZEQRPanelClickBm15", "ZEQRPanelClickBm18",
     "ZEQRPanelClickBm16", "ZEQRPanelClickBm17", "ZEQRPanelClickBm19"},
    "Gauge1", "Gauge2", "STDGridPopUp", "MenuItem3", "STDSpaltenea"};

const TMatGridPanel::TNames FillerNames{
    "FGrid",
    {"ZEQRPanelClickBm20", "ZEQRPanelClickBm10", "ZEQRPanelClickBm11", "ZEQRPanelClickBm21", "ZEQRPanelClickBm24",
     "ZEQRPanelClickBm22", "ZEQRPanelClickBm23", "ZEQRPanelClickBm25"},
    "Gauge5", "Gauge6", "FGridPopUp", "MenuItem2", "FSpaltenea"};

} // namespace

// ---------------------------------------------------------------- material page

TMatBoardPage::TMatBoardPage(TBoardModel* Model, TZEQBox* Box, TZEQSeiteControl* Pages) : TZEQSeite(Pages)
{
    Name(this, "TabSheet1");
    // Narrow margins: on an 800 x 600 screen the grid and every setting
    // below it just fit.
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 4);
    page->setSpacing(4);
    GroupBox1 = new QGroupBox(this);
    Name(GroupBox1, "GroupBox1");
    page->addWidget(GroupBox1, 1);
    Boards = new TMatGridPanel(Model, GroupBox1, Box, BoardNames, true, 0);
    STDGrid = Boards->Grid();

    // The settings below the grid keep their natural height; the grid takes
    // what the screen leaves (on 800 x 600 a few rows and its scroll bar).
    auto* settingsArea = new QWidget(this);
    settingsArea->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* settings = new QHBoxLayout(settingsArea);
    settings->setContentsMargins(0, 0, 0, 0);
    page->addWidget(settingsArea);
    auto* leftCol = new QVBoxLayout();
    settings->addLayout(leftCol, 3);
    // A group of two value rows: caption, length edit (-999 ... 999 mm), unit.
    struct TValueRow {
        const char *caption, *edit, *unit;
        QLabel*& captionLabel;
        TMmInch*& editField;
        QLabel*& unitLabel;
    };
    auto valueGroup = [&](const char* n, std::initializer_list<TValueRow> rows) {
        auto* box = new QGroupBox(this);
        Name(box, n);
        auto* grid = new QGridLayout(box);
        int r = 0;
        for (const TValueRow& row : rows) {
            row.captionLabel = MakeLabel(box, row.caption);
            row.editField = MakeEdit(box, row.edit, true, -999, 999);
            row.editField->OnExit = [this](QObject*) {
                if (OnSettingsLeft)
                    OnSettingsLeft();
            };
            row.unitLabel = MakeLabel(box, row.unit);
            grid->addWidget(row.captionLabel, r, 0);
            grid->addWidget(row.editField, r, 1);
            grid->addWidget(row.unitLabel, r, 2);
            ++r;
        }
        leftCol->addWidget(box);
        return box;
    };
    GroupBox2 = valueGroup("GroupBox2", {{"Label13", "Matstarke", "Label2", Label13, Matstarke, Label2},
                                         {"Label15", "MmInch1", "Label14", Label15, MmInch1, Label14}});
    GroupBox3 = valueGroup("GroupBox3", {{"Label17", "MmInch2", "Label16", Label17, MmInch2, Label16},
                                         {"Label19", "MmInch3", "Label18", Label19, MmInch3, Label18}});

    GroupBox9 = new QGroupBox(this);
    Name(GroupBox9, "GroupBox9");
    auto* g9 = new QHBoxLayout(GroupBox9);
    Plattenpreism = MakeEdit(GroupBox9, "Plattenpreism", false, 0, 99.9);
    Plattenpreism->OnExit = [this](QObject*) {
        if (OnSettingsLeft)
            OnSettingsLeft();
    };
    Label1 = MakeLabel(GroupBox9, "Label1");
    g9->addWidget(Plattenpreism);
    g9->addWidget(Label1);
    // Price and rotation stand in a column of their own beside the corrections
    // so that the settings fit under the grid on an 800 x 600 screen.
    auto* middleCol = new QVBoxLayout();
    settings->addLayout(middleCol, 2);
    middleCol->addWidget(GroupBox9);

    Drehbarkeit = new QGroupBox(this);
    Name(Drehbarkeit, "Drehbarkeit");
    auto* gd = new QVBoxLayout(Drehbarkeit);
    auto radio = [&](const char* n) {
        auto* r = new TZEQRadioButton(Drehbarkeit);
        Name(r, n);
        r->setMinimumHeight(28);
        r->installEventFilter(this);
        gd->addWidget(r);
        return r;
    };
    Drehbarkeitnein = radio("Drehbarkeitnein");
    Drehbarkeitja = radio("Drehbarkeitja");
    Drehbarkeitwahlfrei = radio("Drehbarkeitwahlfrei");
    middleCol->addWidget(Drehbarkeit);
    leftCol->addStretch();
    middleCol->addStretch();

    GroupBoxInfo = new QGroupBox(this);
    Name(GroupBoxInfo, "GroupBoxInfo");
    auto* gi = new QGridLayout(GroupBoxInfo);
    gi->setVerticalSpacing(2);
    for (int k = 1; k <= 10; ++k) {
        InfoLabel[k] = MakeLabel(GroupBoxInfo, ("Label" + std::to_string(k + 2)).c_str());
        INfo[k] = new QLineEdit(GroupBoxInfo);
        Name(INfo[k], ("INfo" + std::to_string(k)).c_str());
        INfo[k]->setMaxLength(200);
        INfo[k]->installEventFilter(this);
        gi->addWidget(InfoLabel[k], k - 1, 0);
        gi->addWidget(INfo[k], k - 1, 1);
    }
    settings->addWidget(GroupBoxInfo, 4);
}

void TMatBoardPage::ApplyLanguageTexts()
{
    Boards->ApplyLanguageTexts();
    GroupBox1->setTitle(Q(LangText("Mat", "Formate")));
    GroupBox2->setTitle(Q(LangText("Mat", "Korrekturmass")));
    Label13->setText(Q(LangText("konfig", "Besaumung")));
    Label15->setText(Q(LangText("konfig", "Sageblattstarke")));
    GroupBox3->setTitle(Q(LangText("Mat", "Toleranzm")));
    Label17->setText(Q(LangText("Auftr", "langs")));
    Label19->setText(Q(LangText("Auftr", "quer")));
    GroupBox9->setTitle(Q(LangText("Mat", "Plattenpreis")));
    Label1->setText(Q(LangText("Mat", "EuroporQM")));
    Drehbarkeit->setTitle(Q(LangText("Auftr", "Drehbarkeit")));
    Drehbarkeitnein->SetCaption(LangText("Auftr", "nein"));
    Drehbarkeitja->SetCaption(LangText("Auftr", "ja"));
    Drehbarkeitwahlfrei->SetCaption(LangText("Auftr", "wahlfrei"));
    for (QLabel* l : {Label2, Label14, Label16, Label18})
        l->setText(Q(MassText));
    // The labels of the info texts are the workshop's own, from Konfig.txt.
    for (int k = 1; k <= 10; ++k)
        InfoLabel[k]->setText(Q(ReadIniStr("Mat", "info" + std::to_string(k), "", KonfigDatei)));
}

void TMatBoardPage::ShowSettings(const TMatParam& P)
{
    ShowValue(Matstarke, P.Materialstarke);
    ShowValue(MmInch1, P.Nachschnittmass);
    ShowValue(MmInch2, P.ToleranzLangs);
    ShowValue(MmInch3, P.ToleranzQuer);
    ShowValue(Plattenpreism, P.Preis);
    SetRadioIndex(Drehbarkeit, P.Drehbarkeit);
    for (int k = 1; k <= 10; ++k)
        INfo[k]->setText(Q(P.Info[static_cast<std::size_t>(k)].str()));
}

void TMatBoardPage::TakeSettings(TMatParam& P)
{
    TakeValue(Matstarke, P.Materialstarke);
    TakeValue(MmInch1, P.Nachschnittmass);
    TakeValue(MmInch2, P.ToleranzLangs);
    TakeValue(MmInch3, P.ToleranzQuer);
    TakeValue(Plattenpreism, P.Preis);
    // An unknown stored rotation shows no button ticked and stays as stored
    // until the operator chooses one.
    if (Drehbarkeitnein->Checked() || Drehbarkeitja->Checked() || Drehbarkeitwahlfrei->Checked())
        P.Drehbarkeit = GetRadioIndex(Drehbarkeit);
    for (int k = 1; k <= 10; ++k)
        P.Info[static_cast<std::size_t>(k)] = SingleLineText(S(INfo[k]->text()));
}

std::vector<std::string> TMatBoardPage::ValuesBeyondEdits(const TMatParam& P) const
{
    struct TValue {
        const TMmInch* edit;
        Currency value;
        std::string caption;
        bool length;
    };
    const std::string tolerance = S(GroupBox3->title()) + " ";
    const TValue values[] = {
        {Matstarke, P.Materialstarke, S(Label13->text()), true},
        {MmInch1, P.Nachschnittmass, S(Label15->text()), true},
        {MmInch2, P.ToleranzLangs, tolerance + S(Label17->text()), true},
        {MmInch3, P.ToleranzQuer, tolerance + S(Label19->text()), true},
        {Plattenpreism, P.Preis, S(GroupBox9->title()), false},
    };
    std::vector<std::string> beyond;
    for (const TValue& v : values) {
        const double x = v.value.toDouble();
        if (x >= v.edit->MinValue() && x <= v.edit->MaxValue())
            continue;
        beyond.push_back(v.caption + ": "
                         + (v.length ? FormatStoredLength(v.value) + " " + MassText
                                     : FormatPrice(v.value) + " " + S(Label1->text())));
    }
    return beyond;
}

bool TMatBoardPage::eventFilter(QObject* o, QEvent* e)
{
    const bool info = o->objectName().startsWith(QLatin1String("INfo"));
    if (info && e->type() == QEvent::KeyPress) {
        // Enter in an info text moves on like Tab.
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            PostTab(false);
            return true;
        }
    }
    const bool left = (info && e->type() == QEvent::FocusOut)
                      || (!info && (e->type() == QEvent::MouseButtonRelease || e->type() == QEvent::KeyRelease));
    if (left && OnSettingsLeft)
        QTimer::singleShot(0, this, [this] {
            if (OnSettingsLeft)
                OnSettingsLeft();
        });
    return TZEQSeite::eventFilter(o, e);
}

// ---------------------------------------------------------------- filler page

TMatFillerPage::TMatFillerPage(TFillerModel* Model, TZEQBox* Box, TZEQSeiteControl* Pages) : TZEQSeite(Pages)
{
    Name(this, "TabSheet3");
    auto* page = new QVBoxLayout(this);
    GroupBox8 = new QGroupBox(this);
    Name(GroupBox8, "GroupBox8");
    page->addWidget(GroupBox8, 1);
    Fillers = new TMatGridPanel(Model, GroupBox8, Box, FillerNames, false, FillerBezeichnung);
    FGrid = Fillers->Grid();
    Bezeichnung = Fillers->Designations();
    Fverwenden = new TZEQCheckbox(this);
    Name(Fverwenden, "Fverwenden");
    Fverwenden->setMinimumHeight(30);
    Fverwenden->installEventFilter(this);
    page->addWidget(Fverwenden);
}

bool TMatFillerPage::FillersUsed() const { return Fverwenden->Checked(); }

void TMatFillerPage::ShowFillersUsed(bool Used) { Fverwenden->SetChecked(Used); }

void TMatFillerPage::ApplyLanguageTexts()
{
    Fillers->ApplyLanguageTexts();
    GroupBox8->setTitle(Q(LangText("Mat", "FFormate")));
    Fverwenden->SetCaption(LangText("Mat", "Fverwenden"));
}

bool TMatFillerPage::eventFilter(QObject* o, QEvent* e)
{
    if (o == Fverwenden && (e->type() == QEvent::MouseButtonRelease || e->type() == QEvent::KeyRelease))
        QTimer::singleShot(0, this, [this] {
            if (OnSettingsLeft)
                OnSettingsLeft();
        });
    return TZEQSeite::eventFilter(o, e);
}

} // namespace velto
