/*
 * Turns each row into a widget by allocating the class that its slot's pointer type names, parents
 * it to an earlier row found by name, and styles it by its Kind. The rows are then kept, so
 * ApplyCaptions, ShowSettings and TakeSettings all walk the same list and dispatch on each row's
 * setting variant. The colour chooser is one process-wide function object; when it is empty, the
 * Qt colour dialog is used.
 */
#include "app/KonfigControls.h"

#include "controls/ZEQBmps.h"
#include "common/Language.h"
#include "common/Paths.h"
#include "common/QtText.h"
#include "controls/MmInch.h"
#include "controls/ZEQCheckbox.h"
#include "controls/ZEQPages.h"
#include "controls/ZEQRadioButton.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTreeView>

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <unordered_map>

namespace velto {

namespace {

// Visits a variant with one lambda per alternative.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// Returns whatever the member holds, which is null until Build has filled it.
QWidget* Control(const TKonfigControl& Row)
{
    return std::visit([](auto** slot) -> QWidget* { return *slot; }, Row.Slot);
}

bool IsEdit(TKonfigKind Kind)
{
    return Kind == TKonfigKind::Edit || Kind == TKonfigKind::ConfirmedEdit;
}

// Casts by Kind without checking the type, so a row's Kind must fit the class of its Slot (for
// example, Number and Length need a TMmInch).
void StyleControl(const TKonfigControl& Row, QWidget* W)
{
    switch (Row.Kind) {
    case TKonfigKind::PageControl: static_cast<TZEQSeiteControl*>(W)->SetColor(TouchFocusColor); break;
    case TKonfigKind::Page: static_cast<TZEQSeite*>(W)->SetColor(TouchFocusColor); break;
    case TKonfigKind::Picture: static_cast<QLabel*>(W)->setScaledContents(true); break;
    case TKonfigKind::Edit:
    case TKonfigKind::ConfirmedEdit:
        // Max 0 leaves the field at its default maximum length.
        if (Row.Limits.Max > 0)
            static_cast<QLineEdit*>(W)->setMaxLength(static_cast<int>(Row.Limits.Max));
        break;
    case TKonfigKind::Number:
    case TKonfigKind::Length: {
        auto* m = static_cast<TMmInch*>(W);
        m->SetValDezMM(Row.Limits.Decimals);
        m->SetMaxValue(Row.Limits.Max);
        m->SetMinValue(Row.Limits.Min);
        // A typed value is kept as the file keeps it and shown so: a length
        // in tenths of a millimetre (three inch decimals show more), another
        // number at its shown decimals (the whole numbers are written with
        // the fraction cut off: a pasted "12,7" would show 13 and be 12).
        m->KeptDecimalsMM = Row.Kind == TKonfigKind::Length ? KonfigLengthDecimals : Row.Limits.Decimals;
        break;
    }
    case TKonfigKind::Combo: {
        auto* c = static_cast<QComboBox*>(W);
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        break;
    }
    case TKonfigKind::Button: {
        auto* b = static_cast<TZEQRPanelClickBm*>(W);
        b->SetRBorderStyle(r3D);
        b->SetColor(ButtonColor);
        b->SetTabStop(true);
        b->SetCaptionLeft(8);
        // Centres the caption roughly: a height of 40 gives a top of 11, and a height of 20 would
        // give 1, which is raised to 2.
        b->SetCaptionTop(std::max(2, Row.Geometry.height() / 2 - 9));
        ApplyTouchButtonConvention(b, true);
        break;
    }
    case TKonfigKind::ColorButton: {
        auto* b = static_cast<TZEQRPanelClickBm*>(W);
        b->SetRBorderStyle(r3D);
        b->SetTabStop(true);
        // The colour buttons show their colour; focus is a frame along the edge.
        b->OnEnter = [b](QObject*) { b->SetRBorderStyle(rSingle); };
        b->OnExit = [b](QObject*) { b->SetRBorderStyle(r3D); };
        b->OnKeyPress = [b](QObject*, char32_t& key) {
            // Character 13 is the carriage return, so Enter clicks the button, but only while the
            // button is visible.
            if (key == 13 && b->isVisible())
                b->Click();
        };
        break;
    }
    case TKonfigKind::Check:
    case TKonfigKind::Radio: {
        auto* i = static_cast<TZEQIndicatorBase*>(W);
        i->SetCaptionLeft(28);
        i->SetCaptionTop(5);
        break;
    }
    case TKonfigKind::FolderTree: {
        // Folders only, by name, from the root down.
        auto* t = static_cast<QTreeView*>(W);
        // Parented to the tree, so the model is deleted together with it.
        auto* model = new QFileSystemModel(t);
        model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
        model->setRootPath(QStringLiteral("/"));
        t->setModel(model);
        // Only the name column stays visible.
        for (int c = 1; c < model->columnCount(); ++c)
            t->hideColumn(c);
        t->setHeaderHidden(true);
        break;
    }
    case TKonfigKind::Group:
    case TKonfigKind::Label:
    case TKonfigKind::Grid: break;
    }
}

TColorChooser& ColorChooser()
{
    // A function-local static: a single chooser for the whole process, empty until
    // SetKonfigColorChooser fills it.
    static TColorChooser chooser;
    return chooser;
}

} // namespace

// ------------------------------------------------------------ control set

void TKonfigControlSet::Build(std::vector<TKonfigControl> Rows, QWidget* Root)
{
    // The rows are kept, because every later method walks them.
    rows_ = std::move(Rows);
    // The empty name maps to Root, so rows with an empty Parent sit on the page or panel itself.
    std::unordered_map<std::string, QWidget*> byName{{"", Root}};
    for (const TKonfigControl& row : rows_) {
        // at() throws std::out_of_range when no row built so far has the name in Parent, so a
        // parent row must come before its children.
        QWidget* parent = byName.at(row.Parent);
        // The member's type is the control's class.
        QWidget* w = std::visit(
            [parent](auto** slot) -> QWidget* {
                *slot = new std::remove_pointer_t<std::remove_pointer_t<decltype(slot)>>(parent);
                return *slot;
            },
            row.Slot);
        w->setObjectName(QString::fromLatin1(row.Name));
        StyleControl(row, w);
        if (!row.Geometry.isNull())
            w->setGeometry(row.Geometry);
        // A later row with the same name replaces the earlier one for later parent lookups.
        byName[row.Name] = w;
    }
    // Unit labels beside the length fields.
    for (const TKonfigControl& row : rows_) {
        if (row.Kind != TKonfigKind::Length)
            continue;
        QWidget* field = Control(row);
        // Placed on the field's own parent, 6 pixels to the right of the field and 2 pixels lower,
        // 40 by 22 in size.
        auto* l = new QLabel(field->parentWidget());
        l->setObjectName(QStringLiteral("Unit") + field->objectName());
        l->setGeometry(field->x() + field->width() + 6, field->y() + 2, 40, 22);
        unitLabels_.push_back(l);
    }
}

void TKonfigControlSet::ApplyCaptions() const
{
    for (const TKonfigControl& row : rows_) {
        // Rows without a key keep whatever text they already have.
        if (!row.Caption.Key)
            continue;
        QWidget* w = Control(row);
        const std::string text = LangText(row.Caption.Section, row.Caption.Key);
        // The first matching class wins; a widget matching none of these classes gets no text.
        if (auto* l = qobject_cast<QLabel*>(w))
            l->setText(Q(text));
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            g->setTitle(Q(text));
        else if (auto* s = qobject_cast<TZEQSeite*>(w))
            s->SetCaption(text);
        else if (auto* i = qobject_cast<TZEQIndicatorBase*>(w))
            i->SetCaption(text);
        else if (auto* b = qobject_cast<TZEQRPanelBm*>(w))
            b->SetCaption(text);
    }
    // Every unit label shows the same unit text, whatever its field holds.
    for (QLabel* l : unitLabels_)
        l->setText(Q(MassText));
}

void TKonfigControlSet::ShowSettings(const TKonfigSettings& s) const
{
    for (const TKonfigControl& row : rows_) {
        QWidget* w = Control(row);
        std::visit(Overloaded{
                       [](std::monostate) {},
                       [&](std::string TKonfigSettings::*f) { static_cast<QLineEdit*>(w)->setText(Q(s.*f)); },
                       [&](bool TKonfigSettings::*f) { static_cast<TZEQIndicatorBase*>(w)->SetChecked(s.*f); },
                       [&](double TKonfigSettings::*f) { static_cast<TMmInch*>(w)->SetValue(s.*f); },
                       [&](int TKonfigSettings::*f) {
                           // An int setting on a number field is a whole number; on any other
                           // widget the int is taken as the index of a radio group.
                           if (auto* m = qobject_cast<TMmInch*>(w))
                               m->SetValue(s.*f);
                           else
                               SetRadioIndex(w, s.*f);
                       },
                       [&](TInfoText t) { static_cast<QLineEdit*>(w)->setText(Q(s.Info[t.Index])); },
                   },
                   row.Setting);
    }
}

void TKonfigControlSet::TakeSettings(TKonfigSettings& s) const
{
    for (const TKonfigControl& row : rows_) {
        QWidget* w = Control(row);
        std::visit(Overloaded{
                       [](std::monostate) {},
                       [&](std::string TKonfigSettings::*f) { s.*f = S(static_cast<QLineEdit*>(w)->text()); },
                       [&](bool TKonfigSettings::*f) { s.*f = static_cast<TZEQIndicatorBase*>(w)->Checked(); },
                       [&](double TKonfigSettings::*f) { s.*f = static_cast<TMmInch*>(w)->Value(); },
                       [&](int TKonfigSettings::*f) {
                           if (auto* m = qobject_cast<TMmInch*>(w))
                               s.*f = static_cast<int>(std::trunc(m->Value()));
                           else
                               s.*f = GetRadioIndex(w);
                       },
                       [&](TInfoText t) { s.Info[t.Index] = S(static_cast<QLineEdit*>(w)->text()); },
                   },
                   row.Setting);
    }
}

void TKonfigControlSet::ShowLengthsInDisplayUnit() const
{
    // Only the shown text follows the unit; the value stays in millimetres.
    for (const TKonfigControl& row : rows_)
        if (row.Kind == TKonfigKind::Length)
            ShowInDisplayUnit(*static_cast<TMmInch*>(Control(row)));
}

void TKonfigControlSet::WatchEdits(QObject* Filter) const
{
    for (const TKonfigControl& row : rows_)
        if (IsEdit(row.Kind))
            Control(row)->installEventFilter(Filter);
}

bool TKonfigControlSet::ConfirmsEdit(const QObject* Edit) const
{
    return std::any_of(rows_.begin(), rows_.end(), [Edit](const TKonfigControl& row) {
        // Matched by pointer identity against the built controls.
        return row.Kind == TKonfigKind::ConfirmedEdit && Control(row) == Edit;
    });
}

// ------------------------------------------------------------ page

TKonfigPage::TKonfigPage(TZEQSeiteControl* Pages, const char* Name, TTextKey Caption)
    : TZEQSeite(Pages), caption_(Caption)
{
    setObjectName(QString::fromLatin1(Name));
    SetColor(TouchFocusColor);
}

void TKonfigPage::ApplyLanguageTexts()
{
    SetCaption(LangText(caption_.Section, caption_.Key));
    // The page caption is set first, then the captions of the page's controls.
    controls_.ApplyCaptions();
}

void TKonfigPage::LoadSettings(const TKonfigSettings& Settings)
{
    controls_.ShowSettings(Settings);
}

void TKonfigPage::SaveSettings(TKonfigSettings& Settings) const
{
    controls_.TakeSettings(Settings);
}

// ------------------------------------------------------------ helpers

void ShowButtonPicture(TZEQRPanelClickBm* b, const char* Picture)
{
    b->ShowPicture(ControlPicture(QString::fromLatin1(Picture)), {34, 6});
}

void SetKonfigColorChooser(TColorChooser Chooser)
{
    // Passing an empty function brings back the Qt colour dialog.
    ColorChooser() = std::move(Chooser);
}

bool ChooseKonfigColor(int& Color, QWidget* Parent)
{
    // With a chooser set, no dialog is shown; its result is returned as it is, and Color holds
    // whatever the chooser wrote.
    if (ColorChooser())
        return ColorChooser()(Color);
    const QColor c = QColorDialog::getColor(ToQColor(Color), Parent);
    // Cancelling the dialog gives an invalid colour, so false is returned and Color is left
    // unchanged.
    if (!c.isValid())
        return false;
    Color = FromQColor(c);
    return true;
}

} // namespace velto
