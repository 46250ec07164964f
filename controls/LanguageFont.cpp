/*
 * Puts the language's font family on a form and its controls. ApplyLanguageFont calls
 * UpdateSprachCharset, sets StdFont, gives the form that family and hands the form to Walk, which
 * descends through the child objects. TZEQBox and TZEQTouchDlg receive StdFont and SprachCharset
 * in their own fields. Widgets of the listed exact classes get the family in their font, and other
 * widgets only pass the walk on to their children.
 */
#include "controls/LanguageFont.h"

#include "common/Language.h"
#include "controls/ZEQBox.h"
#include "controls/ZEQTouchDlg.h"

#include "controls/MmInch.h"
#include "controls/ZEQCheckbox.h"
#include "controls/ZEQPages.h"
#include "controls/ZEQRadioButton.h"
#include "controls/ZEQSeiten.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTableWidget>
#include <QTextEdit>
#include <QWidget>

#include <typeinfo>

namespace velto {

namespace {

// The classes whose font follows the language. Only the exact classes
// count (a subclass keeps its own font), hence the type test.
bool TakesLanguageFont(const QWidget& w)
{
    // typeid on a reference to a polymorphic class gives the dynamic type, and == matches it
    // exactly, so a subclass of QLabel fails here.
    const std::type_info& t = typeid(w);
    return t == typeid(QGroupBox) || t == typeid(QListWidget) || t == typeid(QLineEdit) ||
           t == typeid(QPlainTextEdit) || t == typeid(QTextEdit) || t == typeid(QTableWidget) ||
           t == typeid(QScrollArea) || t == typeid(QFrame) || t == typeid(QLabel) || t == typeid(QComboBox) ||
           t == typeid(TZEQRPanelClick) || t == typeid(TZEQRPanelClickBm) || t == typeid(TZEQSeiteControl) ||
           t == typeid(TZEQRadioButton) || t == typeid(TZEQCheckbox) || t == typeid(TMmInch);
}

void Walk(QObject* parent, const QString& family)
{
    for (QObject* child : parent->children()) {
        // Another window's controls are that window's business.
        if (qobject_cast<QMdiSubWindow*>(child))
            continue;
        // Windows and MDI subwindows are skipped with their whole subtree, since continue also
        // bypasses the recursion below.
        if (auto* w = qobject_cast<QWidget*>(child); w && w->isWindow())
            continue;
        if (auto* box = qobject_cast<TZEQBox*>(child)) {
            box->foname = StdFont;
            box->acharset = SprachCharset;
        } else if (auto* dlg = qobject_cast<TZEQTouchDlg*>(child)) {
            dlg->foname = StdFont;
            dlg->acharset = SprachCharset;
        } else if (auto* w = qobject_cast<QWidget*>(child); w && TakesLanguageFont(*w)) {
            // Only the family changes; size, weight and style of the widget's font stay.
            QFont f = w->font();
            f.setFamily(family);
            w->setFont(f);
        }
        // Recurses for every child not skipped above, so listed widgets inside containers of other
        // classes are reached too.
        Walk(child, family);
    }
}

} // namespace

void ApplyLanguageFont(QWidget* Form)
{
    if (!Form)
        return;
    UpdateSprachCharset();
    // Set before the walk, which copies StdFont into the boxes and dialogs; the family is derived
    // once from it.
    StdFont = "arial";
    const QString family = QString::fromStdString(StdFont);
    QFont f = Form->font();
    f.setFamily(family);
    Form->setFont(f);
    Walk(Form, family);
}

} // namespace velto
