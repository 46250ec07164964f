// The main window's language panel: one radio button per language of the
// program's language list, the current one chosen; OK switches the program
// to the chosen language at once, Cancel leaves it as it is.
#include "app/MainForm.h"

#include "app/QtTranslations.h"
#include "common/Language.h"
#include "common/LineReader.h"
#include "common/Paths.h"
#include "common/QtText.h"
#include "controls/LanguageFont.h"
#include "controls/ZEQPages.h"
#include "platform/PathUtil.h"

#include <QKeyEvent>
#include <QRadioButton>
#include <QScrollArea>

namespace velto {

namespace {

// The background of the radio button with the focus.
constexpr TColor RadioFocusColor = 14680063;

} // namespace

void TFormMain::SprachClick()
{
    MenuExit();
    // Buttons from an earlier opening are freed first, so opening again never stacks duplicates.
    FreeLanguageButtons();
    QWidget* inner = ui_.ScrollBox1->widget();
    const std::string current = baseNamePart(SprachDatei);
    int remembered = 0;
    int index = 0;
    // Buttons are stacked 25 px apart in Sprachen order. For four languages they sit at y 0, 25,
    // 50 and 75, and the inner widget's minimum height of 100 lets the scroll box scroll.
    for (const TSprach& s : Sprachen) {
        auto* b = new QRadioButton(Q(s.Name), inner);
        b->setObjectName(QStringLiteral("Sprache%1").arg(index + 1));
        QFont f = b->font();
        f.setPointSize(14);
        b->setFont(f);
        b->setGeometry(0, index * 25, inner->width(), 25);
        b->setFocusPolicy(Qt::StrongFocus);
        b->setAutoFillBackground(true);
        FillBackground(b, TouchFocusColor);
        // The window filters each button's focus and key events, which LanguageButtonEvent
        // handles.
        b->installEventFilter(this);
        // If no name matches the current file, no button is checked and remembered stays 0, so the
        // first button gets the focus.
        if (SameTextTrim(s.Name, current)) {
            b->setChecked(true);
            remembered = index;
        }
        b->show();
        ui_.LanguageButtons.push_back(b);
        ++index;
    }
    inner->setMinimumHeight(index * 25);
    const QSize c = ui_.Client->size();
    ui_.Sprachpnl->move(static_cast<int>(c.width() / 2.0 - ui_.Sprachpnl->width() / 2.0),
                        static_cast<int>(c.height() / 2.0 - ui_.Sprachpnl->height() / 2.0));
    ui_.Sprachpnl->show();
    ui_.Sprachpnl->raise();
    // The bar stays disabled while the panel is open; both SprachOk and SprachCancel enable it
    // again.
    ui_.ZEQRPanelClickBm1->setEnabled(false);
    if (!ui_.LanguageButtons.empty())
        ui_.LanguageButtons[static_cast<std::size_t>(remembered)]->setFocus(Qt::OtherFocusReason);
}

void TFormMain::SprachOk()
{
    ui_.ZEQRPanelClickBm1->setEnabled(true);
    // Button i stands for Sprachen[i] because SprachClick built them in the same order. With no
    // button checked, the language stays, but font and texts are still reapplied.
    for (std::size_t i = 0; i < ui_.LanguageButtons.size() && i < Sprachen.size(); ++i)
        if (ui_.LanguageButtons[i]->isChecked()) {
            SetActiveLanguage(Sprachen[i]);
            UseQtTranslationsOfActiveLanguage();
            break;
        }
    ApplyLanguageFont(this);
    ApplyLanguageTexts();
    ui_.Sprachpnl->hide();
    FreeLanguageButtons();
}

void TFormMain::SprachCancel()
{
    ui_.ZEQRPanelClickBm1->setEnabled(true);
    ui_.Sprachpnl->hide();
    FreeLanguageButtons();
}

void TFormMain::FreeLanguageButtons()
{
    for (QRadioButton* b : ui_.LanguageButtons) {
        b->removeEventFilter(this);
        b->hide();
        // Deletion is deferred because this runs from a button's own key handling via SprachOk or
        // SprachCancel, and the button must outlive that call.
        b->deleteLater();
    }
    ui_.LanguageButtons.clear();
}

// Enter on a language chooses it and closes the panel, Escape cancels; the
// focused button is highlighted.
std::optional<bool> TFormMain::LanguageButtonEvent(QObject* o, QEvent* e)
{
    auto* radio = qobject_cast<QRadioButton*>(o);
    if (!radio)
        return std::nullopt;
    // Focus changes only swap the highlight and return false, so Qt still moves the focus.
    if (e->type() == QEvent::FocusIn)
        FillBackground(radio, RadioFocusColor);
    else if (e->type() == QEvent::FocusOut)
        FillBackground(radio, TouchFocusColor);
    else if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // The focused button is checked first, so Enter takes the language under the focus
            // even if another one was checked.
            radio->setChecked(true);
            SprachOk();
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            SprachCancel();
            return true;
        }
    }
    return false;
}

} // namespace velto
