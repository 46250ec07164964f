#include "app/KonfigPrintPage.h"

#include "app/KonfigSettings.h"

#include "common/Ini.h"
#include "common/LineReader.h"
#include "common/Paths.h"
#include "common/QtText.h"
#include "common/Units.h"
#include "controls/MmInch.h"
#include "controls/ZEQBmps.h"
#include "controls/ZEQCheckbox.h"
#include "controls/ZEQPages.h"
#include "controls/ZEQRadioButton.h"
#include "platform/PathUtil.h"
#include "platform/SafeFile.h"

#include <QBuffer>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>

#include <cmath>

namespace velto {

namespace {

// The format a picture is written in, by the extension of its name, as a
// save to that name would choose it; nullptr for an extension of no
// picture format.
const char* pictureFormat(const std::string& Name)
{
    // Only the lower-cased suffix counts, so "Logo.PNG" gives "PNG", while "logo.gif" or a name
    // without a suffix gives nullptr.
    const QString ext = QFileInfo(Q(Name)).suffix().toLower();
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg"))
        return "JPG";
    if (ext == QLatin1String("png"))
        return "PNG";
    if (ext == QLatin1String("bmp"))
        return "BMP";
    return nullptr;
}

// Builds a font from fields 1 to 3 of a stored header item (family, point size, style text),
// starting from Base, so that an empty family or a size of zero or less keeps Base's value. Bold,
// italic, underline and strike-out are always replaced by what TextToFontStyle makes of field 3
// and are never kept from Base.
QFont HeaderFont(const std::string& Item, const QFont& Base)
{
    QFont f = Base;
    const std::string name = GetLabelValue(1, Item);
    if (!name.empty())
        f.setFamily(Q(name));
    const int size = GetLabelInt(2, 8, Item);
    if (size > 0)
        f.setPointSize(size);
    const TFontStyles st = TextToFontStyle(GetLabelValue(3, Item));
    f.setBold(st.Bold);
    f.setItalic(st.Italic);
    f.setUnderline(st.Underline);
    f.setStrikeOut(st.StrikeOut);
    return f;
}

// Turns a font's styles into the style text of field 3. A trailing comma becomes a blank, so a
// bold italic font gives "fsbold,fsitalic " and a plain font gives an empty text.
std::string FontStyleToText(const QFont& f)
{
    std::string s;
    if (f.bold())
        s += "fsbold,";
    if (f.italic())
        s += "fsitalic,";
    if (f.underline())
        s += ",fsUnderline,";
    if (f.strikeOut())
        s += "fsStrikeOut";
    if (!s.empty() && s.back() == ',')
        s.back() = ' ';
    return s;
}

// Gives the first three fields of every header line that carries a font, e.g. family Sans at 10 pt
// bold gives "SCHRIFT:Sans; SIZE:10; STYLE:fsbold ". Callers append the text and position fields
// after it, which is why loading reads the text as field 4.
std::string FontItems(const QFont& f)
{
    return "SCHRIFT:" + S(f.family()) + "; SIZE:" + std::to_string(f.pointSize()) + "; STYLE:" + FontStyleToText(f);
}

} // namespace

// Each row of the table gives the kind, the member to fill, the object name, the parent and the
// geometry within that parent, optionally followed by a caption text key. An empty parent means
// the page itself; otherwise the parent is a group listed earlier in the table. The check box row
// also names the TKonfigSettings member it stands for.
TKonfigPrintPage::TKonfigPrintPage(TZEQSeiteControl* Pages)
    : TKonfigPage(Pages, "PKopfeinst", TextKey("Konfig", "Druckeinstellung"))
{
    using K = TKonfigKind;
    using S = TKonfigSettings;
    controls_.Build(
        {
            {K::Check, &PrintMasserung, "PrintMasserung", "", {8, 8, 400, 28}, TextKey("Konfig", "Masserungdrucken"),
             &S::PrintBackground},
            {K::Group, &GbKopf, "GbKopf", "", {8, 40, 780, 60}},
            {K::Edit, &Kopfzeile, "Kopfzeile", "GbKopf", {8, 22, 240, 26}},
            {K::Button, &ZEQRPanelClickBm11, "ZEQRPanelClickBm11", "GbKopf", {252, 22, 40, 28}},
            {K::Combo, &Kopfmitte, "Kopfmitte", "GbKopf", {300, 22, 220, 28}},
            {K::Combo, &Kopfrechts, "Kopfrechts", "GbKopf", {530, 22, 220, 28}},
            {K::Group, &GbLogo, "GbLogo", "", {8, 104, 380, 150}, TextKey("Konfig", "Logo")},
            {K::Edit, &Picture, "Picture", "GbLogo", {8, 22, 250, 26}},
            {K::Button, &ZEQRPanelClickBm6, "ZEQRPanelClickBm6", "GbLogo", {262, 22, 40, 28}},
            {K::Picture, &Image1, "Image1", "GbLogo", {310, 22, 62, 62}},
            {K::Label, &Label101, "Label101", "GbLogo", {8, 56, 60, 22}, TextKey("Konfig", "B3")},
            {K::Number, &Imxpos, "Imxpos", "GbLogo", {70, 54, 70, 26}, {}, {}, {-1000, 1000, 0}},
            {K::Label, &Label102, "Label102", "GbLogo", {8, 86, 60, 22}, TextKey("Konfig", "B4")},
            {K::Number, &Imypos, "Imypos", "GbLogo", {70, 84, 70, 26}, {}, {}, {-1000, 1000, 0}},
            {K::Label, &Label103, "Label103", "GbLogo", {176, 86, 60, 22}, TextKey("Konfig", "BT4")},
            {K::Number, &Imlange, "Imlange", "GbLogo", {240, 84, 70, 26}, {}, {}, {-1000, 1000, 0}},
            {K::Label, &Label104, "Label104", "GbLogo", {176, 116, 60, 22}, TextKey("Konfig", "BT5")},
            {K::Number, &Imbreite, "Imbreite", "GbLogo", {240, 114, 70, 26}, {}, {}, {-1000, 1000, 0}},
            {K::Group, &GBText1, "GBText1", "", {396, 104, 190, 70}, TextKey("Konfig", "Text1")},
            {K::Edit, &Text1, "Text1", "GBText1", {8, 26, 130, 26}},
            {K::Button, &FontButtons[0], "ZEQRPanelClickBm12", "GBText1", {142, 26, 40, 28}},
            {K::Group, &GBText2, "GBText2", "", {592, 104, 190, 70}, TextKey("Konfig", "Text2")},
            {K::Edit, &Text2, "Text2", "GBText2", {8, 26, 130, 26}},
            {K::Button, &FontButtons[1], "ZEQRPanelClickBm13", "GBText2", {142, 26, 40, 28}},
            {K::Group, &GBText3, "GBText3", "", {396, 180, 190, 70}, TextKey("Konfig", "Text3")},
            {K::Edit, &Text3, "Text3", "GBText3", {8, 26, 130, 26}},
            {K::Button, &FontButtons[2], "ZEQRPanelClickBm14", "GBText3", {142, 26, 40, 28}},
            {K::Group, &GbText4, "GbText4", "", {592, 180, 190, 70}, TextKey("Konfig", "Text4")},
            {K::Edit, &Text4, "Text4", "GbText4", {8, 26, 130, 26}},
            {K::Button, &FontButtons[3], "ZEQRPanelClickBm15", "GbText4", {142, 26, 40, 28}},
            {K::Group, &GbUberschrift, "GbUberschrift", "", {8, 262, 780, 100}},
            {K::Edit, &Uberschrift, "Uberschrift", "GbUberschrift", {282, 22, 110, 26}},
            {K::Button, &Uberschriftfont, "Uberschriftfont", "GbUberschrift", {396, 22, 40, 28}},
            {K::Group, &POS, "POS", "GbUberschrift", {8, 56, 760, 40}},
            {K::Radio, &POSButtons[0], "ZEQRadioButton1", "POS", {8, 8, 120, 28}},
            {K::Radio, &POSButtons[1], "ZEQRadioButton2", "POS", {268, 8, 120, 28}},
            {K::Radio, &POSButtons[2], "ZEQRadioButton3", "POS", {548, 8, 120, 28}},
        },
        this);

    // Item 0 of the centre box and items 0 and 1 of the right box are fixed codes that load and
    // save translate to SZ, DT and TD; any other text is stored as it stands.
    Kopfmitte->addItem(QStringLiteral("SZ (Page number)"));
    Kopfrechts->addItems({QStringLiteral("DT(Date Time)"), QStringLiteral("TD (Time Date)")});
    // The title edit only shows a sample text in the title's font and position; its text is never
    // saved, because key 7 gets no text field.
    Uberschrift->setText(QStringLiteral("XXXXXXXXXXXXXXX"));
    Uberschrift->setEnabled(false);
    POSButtons[0]->SetCaption("|<<");
    POSButtons[1]->SetCaption(">|<");
    POSButtons[2]->SetCaption(">>|");
    // Each position button passes its own index, captured by value, to ZEQRadioButton3Click.
    for (int i = 0; i < 3; ++i)
        POSButtons[i]->OnClick = [this, i](QObject*) { ZEQRadioButton3Click(i); };
    // Font buttons: Tag 0 header line, 1 ... 4 free texts, 5 title.
    TZEQRPanelClickBm* fontButtons[] = {ZEQRPanelClickBm11, FontButtons[0], FontButtons[1], FontButtons[2],
                                        FontButtons[3], Uberschriftfont};
    // The Tag is the index into the targets array of ChooseFont, so this array must keep the same
    // order as that one.
    for (int t = 0; t < 6; ++t) {
        TZEQRPanelClickBm* b = fontButtons[t];
        b->setProperty("Tag", t);
        b->SetCaption("...");
        b->OnClick = [this, t](QObject*) { ChooseFont(t); };
    }
    ZEQRPanelClickBm6->SetCaption("...");
    ZEQRPanelClickBm6->OnClick = [this](QObject*) { ChooseLogo(); };
}

// Opens the font dialog on the current font of the edit that Tag names; a cancelled dialog changes
// nothing.
void TKonfigPrintPage::ChooseFont(int Tag)
{
    QLineEdit* targets[] = {Kopfzeile, Text1, Text2, Text3, Text4, Uberschrift};
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, targets[Tag]->font(), this);
    if (!ok)
        return;
    targets[Tag]->setFont(f);
    // The header line is one line in one font, and the save writes only Kopfzeile's font for it,
    // so the two combo boxes follow that font.
    if (Tag == 0) {
        Kopfmitte->setFont(f);
        Kopfrechts->setFont(f);
    }
}

// Lets the user pick a picture from ImagesPfad and shows it. Only the file name goes into Picture;
// the save writes that name, and the load looks for it in ImagesPfad first.
void TKonfigPrintPage::ChooseLogo()
{
    const QString file =
        QFileDialog::getOpenFileName(this, QString(), Q(ImagesPfad), QStringLiteral("*.bmp *.jpg *.jpeg *.png"));
    if (file.isEmpty())
        return;
    const QImage img = ReadPictureFile(S(file));
    // An unreadable picture leaves the shown logo and Picture's text unchanged.
    if (img.isNull())
        return;
    Image1->setPixmap(QPixmap::fromImage(img));
    const std::string shortName = fileNamePart(S(file));
    Picture->setText(Q(shortName));
    // A copy in the pictures folder, created beside whatever stands there:
    // nothing of that name (not a link to a device) is written over.
    const std::string target = ImagesPfad + shortName;
    // The picture is encoded again in memory, in the format of its suffix, rather than copied byte
    // for byte. When the buffer or the encoding fails, no copy is made, but the name stays set.
    if (!fileExists(target)) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        if (buffer.open(QIODevice::WriteOnly) && img.save(&buffer, pictureFormat(shortName)))
            createFileExclusive(target, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    }
}

// The three positions put the title edit at x 22, 282 or 562 and its font button 114 further right
// each time, so the button stays beside the edit. Indexes outside 0 to 2 are ignored.
void TKonfigPrintPage::ZEQRadioButton3Click(int Index)
{
    static const int EditLeft[] = {22, 282, 562};
    static const int ButtonLeft[] = {136, 396, 676};
    if (Index < 0 || Index > 2)
        return;
    Uberschrift->move(EditLeft[Index], Uberschrift->y());
    Uberschriftfont->move(ButtonLeft[Index], Uberschriftfont->y());
}

void TKonfigPrintPage::LoadPrintHeader()
{
    const std::string& F = PrintKopfDatei;
    const std::string line = ReadIniStr("KOPFZEILE", "1", "", F);
    const QFont hf = HeaderFont(line, Kopfzeile->font());
    // The centre and right boxes get the header line's font, the same rule that ChooseFont
    // follows.
    for (QWidget* w : {static_cast<QWidget*>(Kopfzeile), static_cast<QWidget*>(Kopfmitte),
                       static_cast<QWidget*>(Kopfrechts)})
        w->setFont(hf);
    Kopfzeile->setText(Q(GetLabelValue(4, line)));
    const std::string centre = GetLabelValue(5, line);
    // Only the exact code SZ selects the fixed item; any other text becomes free text in the box.
    if (centre == "SZ")
        Kopfmitte->setCurrentIndex(0);
    else
        Kopfmitte->setEditText(Q(centre));
    const std::string right = GetLabelValue(6, line);
    if (right == "DT")
        Kopfrechts->setCurrentIndex(0);
    else if (right == "TD")
        Kopfrechts->setCurrentIndex(1);
    else
        Kopfrechts->setEditText(Q(right));

    // KOPF 1 holds the logo: the picture name, then x, y, length and width as fields 2 to 5, in
    // the order AddHeaderBlock writes them.
    const std::string logo = ReadIniStr("KOPF", "1", "", F);
    const std::string pic = GetLabelValue(1, logo);
    Picture->setText(Q(pic));
    if (!pic.empty()) {
        const std::string inImages = ImagesPfad + pic;
        QImage img;
        // The name is looked up in ImagesPfad first, where ChooseLogo copies pictures, and only
        // then as a path of its own. When neither file exists or can be read, the picture shown
        // before stays.
        if (fileExists(inImages))
            img = ReadPictureFile(inImages);
        else if (fileExists(pic))
            img = ReadPictureFile(pic);
        if (!img.isNull())
            Image1->setPixmap(QPixmap::fromImage(img));
    }
    Imxpos->SetValue(GetLabelInt(2, 0, logo));
    Imypos->SetValue(GetLabelInt(3, 0, logo));
    Imlange->SetValue(GetLabelInt(4, 0, logo));
    Imbreite->SetValue(GetLabelInt(5, 0, logo));

    // KOPF 2 to 5 are the four free texts, each with its text in field 4 after the three font
    // fields.
    QLineEdit* texts[] = {Text1, Text2, Text3, Text4};
    for (int i = 0; i < 4; ++i) {
        const std::string item = ReadIniStr("KOPF", std::to_string(i + 2), "", F);
        texts[i]->setText(Q(GetLabelValue(4, item)));
        texts[i]->setFont(HeaderFont(item, texts[i]->font()));
    }
    const std::string title = ReadIniStr("KOPF", "7", "", F);
    Uberschrift->setFont(HeaderFont(title, Uberschrift->font()));
    // Stored POS 0 means centred and 1 means left, the reverse of the button order; e.g. POS 1
    // selects button 0 and moves the title to x 22. Any other value selects right. AddHeaderBlock
    // maps back the same way.
    const int pos = GetLabelInt(6, 0, title);
    const int index = pos == 0 ? 1 : pos == 1 ? 0 : 2;
    SetRadioIndex(POS, index);
    ZEQRadioButton3Click(index);
}

bool TKonfigPrintPage::SavePrintHeader(int* ErrorNumber)
{
    // The centre becomes SZ only while the fixed item is chosen and its text is unchanged, so an
    // edited text at the same index keeps what was typed.
    const std::string centre = Kopfmitte->currentIndex() == 0 && Kopfmitte->currentText() == Kopfmitte->itemText(0)
                                   ? std::string("SZ")
                                   : S(Kopfmitte->currentText());
    std::string right = S(Kopfrechts->currentText());
    // The right box is matched by text alone, so typing the exact text of a fixed item also stores
    // its code.
    if (Kopfrechts->currentText() == Kopfrechts->itemText(0))
        right = "DT";
    else if (Kopfrechts->currentText() == Kopfrechts->itemText(1))
        right = "TD";
    // One write with every key: a header file that cannot be written keeps
    // its old text whole, and the caller says so.
    TIniBatch batch;
    // The field order is what LoadPrintHeader reads: font fields 1 to 3, the text as field 4, the
    // centre as 5 and the right part as 6. POSY is always 9.
    batch.Str("KOPFZEILE", "1",
              FontItems(Kopfzeile->font()) + "; T1:" + S(Kopfzeile->text()) + "; T2:" + centre + "; T3:" + right +
                  "; POSY:9;");
    AddHeaderBlock(batch, "KOPF");
    return batch.Write(PrintKopfDatei, ErrorNumber);
}

// Gathers every text the save writes, including the combo boxes' visible texts and the logo name.
// The title's sample text is left out, since it is never written.
std::string TKonfigPrintPage::UnwritableHeaderCharacters() const
{
    std::string texts;
    for (const QString& t : {Kopfzeile->text(), Kopfmitte->currentText(), Kopfrechts->currentText(), Picture->text(),
                             Text1->text(), Text2->text(), Text3->text(), Text4->text()})
        texts += S(t);
    return IniUnwritableCharacters(PrintKopfDatei, texts);
}

void TKonfigPrintPage::AddHeaderBlock(TIniBatch& Batch, const std::string& Section)
{
    // Coordinates are stored as whole numbers cut toward zero: 12.7 is written as 12, and -3.5 as
    // -3.
    auto mm = [](TMmInch* m) { return std::to_string(static_cast<long long>(std::trunc(m->Value()))); };
    Batch.Str(Section, "1",
              "PICTURE:" + S(Picture->text()) + "; POSX:" + mm(Imxpos) + "; POSY:" + mm(Imypos) +
                  "; LENGTH:" + mm(Imlange) + "; WIDTH:" + mm(Imbreite) + ";");
    // The four free texts always get these fixed positions, two per row, whatever the page shows.
    static const char* const Positions[] = {"; POSX:50; POSY:18;", "; POSX:110; POSY:18;", "; POSX:50; POSY:27;",
                                            "; POSX:110; POSY:27;"};
    QLineEdit* texts[] = {Text1, Text2, Text3, Text4};
    for (int i = 0; i < 4; ++i)
        Batch.Str(Section, std::to_string(i + 2),
                  FontItems(texts[i]->font()) + "; TEXT:" + S(texts[i]->text()) + Positions[i]);
    const std::string old7 = ReadIniStr(Section, "7", "", PrintKopfDatei);
    const std::string keep4 = GetLabelValue(4, old7);
    const std::string keep5 = GetLabelValue(5, old7);
    const int index = GetRadioIndex(POS);
    const std::string align = index == 0 ? "1" : index == 1 ? "0" : "2";
    // Key 6 is always written with the same fixed values.
    Batch.Str(Section, "6", "POSY:37; XSTART:6; XEND:-1; WIDTH:10");
    Batch.Str(Section, "7",
              FontItems(Uberschrift->font()) + "; SEKTION:" + keep4 + "; KEY:" + keep5 + "; POS:" + align +
                  "; POSY:38;");
}

} // namespace velto
