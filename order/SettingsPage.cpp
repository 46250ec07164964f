#include "order/SettingsPage.h"

#include "common/Ini.h"
#include "common/Language.h"
#include "common/Paths.h"
#include "controls/MmInch.h"
#include "order/StklEditor.h"

#include <QLabel>

namespace velto {

TSettingsPage::TSettingsPage(TZEQSeiteControl* Pages) : TZEQSeite(Pages)
{
    setObjectName(QStringLiteral("AuftrEinst2"));
    int y = 20;
    auto edit = [&](TMmInch*& e, const char* name, double min, double max, int dezMM, bool shown) {
        e = new TMmInch(this);
        e->setObjectName(QLatin1String(name));
        e->SetMinValue(min);
        e->SetMaxValue(max);
        e->SetValDezMM(dezMM);
        e->SetValDezINCH(dezMM == 0 ? 0 : 3);
        e->setGeometry(260, y, 120, 28);
        e->setVisible(shown);
        e->OnExit = [this](QObject*) { emit settingsEdited(); };
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name) + QStringLiteral("Label"));
        l->setGeometry(20, y, 230, 28);
        l->setVisible(shown);
        if (shown)
            y += 36;
    };
    edit(maxSchnittlange, "maxSchnittlange", 1000, 9999.9, 1, true);
    edit(maxSchnittbreite, "maxSchnittbreite", 1000, 9999.9, 1, true);
    edit(aussenlange, "aussenlange", 1000, 9999.9, 1, true);
    edit(Sageblattstarke, "Sageblattstarke", 0, 99.9, 2, true);
    edit(STDSlinks, "STDSlinks", 0, 999.9, 1, true);
    edit(Serienfaktor, "Serienfaktor", 1, 99, 0, false);
    // The edits of the lengths the machine measures show the configured
    // number of decimals.
    for (TMmInch* e : {maxSchnittlange, maxSchnittbreite, aussenlange, STDSlinks}) {
        e->Tag = 1;
        e->SetValDezMM(MassDezimal);
    }
    // Every length edit holds millimetres, so that its range and the run
    // see the same value in either unit; only the field shows inches.
    for (TMmInch* e : {maxSchnittlange, maxSchnittbreite, aussenlange, Sageblattstarke, STDSlinks})
        ShowInDisplayUnit(*e);
    // A typed length is kept as the order file (and the run's job) holds
    // it: tenths of a millimetre, the kerf hundredths. Kept finer, the
    // field would show a value the file then cuts (110.2 in is 2799.08 mm,
    // which would come back as 110.197 in).
    for (TMmInch* e : {maxSchnittlange, maxSchnittbreite, aussenlange, STDSlinks})
        e->KeptDecimalsMM = 1;
    Sageblattstarke->KeptDecimalsMM = 2;
    aussenlange->SetValue(ReadIniFloat("Maschine", "aussenlange", KonfigDatei, 0.0));
    STDSlinks->SetValue(ReadIniFloat("STDMaterial", "Blinks", KonfigDatei, 0.0));
}

void TSettingsPage::ShowOrderSettings(const TOrdParam& P)
{
    Serienfaktor->SetValue(P.Serienfaktor);
    Sageblattstarke->SetValue(P.Sageblattstarke.toDouble());
    maxSchnittlange->SetValue(P.maxSchnittlange.toDouble());
    maxSchnittbreite->SetValue(P.maxSchnittbreite.toDouble());
    aussenlange->SetValue(P.aussenlange.toDouble());
}

void TSettingsPage::StoreOrderSettings(TOrdParam& P) const
{
    P.Serienfaktor = static_cast<int32_t>(Serienfaktor->Value());
    P.Sageblattstarke = Currency::fromDouble(Sageblattstarke->Value());
    P.maxSchnittlange = Currency::fromDouble(maxSchnittlange->Value());
    P.maxSchnittbreite = Currency::fromDouble(maxSchnittbreite->Value());
    P.aussenlange = Currency::fromDouble(aussenlange->Value());
    StoreFixedOrderSettings(P);
}

Currency TSettingsPage::Rand() const { return Currency::fromDouble(STDSlinks->Value()); }

Currency TSettingsPage::Aussenlange() const { return Currency::fromDouble(aussenlange->Value()); }

void TSettingsPage::ApplyLanguageTexts()
{
    SetCaption(LangText("Auftr", "Einstellungen") + " + " + LangText("Auftr", "Buchungen"));
    auto label = [this](TMmInch* e, const char* Section, const char* Key) {
        if (auto* l = findChild<QLabel*>(e->objectName() + QStringLiteral("Label")))
            l->setText(QString::fromStdString(LangText(Section, Key) + " (" + MassText + ")"));
    };
    label(aussenlange, "Konfig", "Tischaussenlange");
    label(STDSlinks, "Konfig", "Besaumung");
    label(Sageblattstarke, "Auftr", "Sageblattstarke");
    label(Serienfaktor, "Auftr", "Serienfaktor");
    label(maxSchnittlange, "Konfig", "Schnittlange");
    label(maxSchnittbreite, "Konfig", "Schnittbreite");
}

} // namespace velto
