#include "controls/ZEQTouchDlg.h"

#include <QGuiApplication>
#include <QScreen>

namespace velto {

namespace {

TZEQTouchDlg::Responder& ResponderSlot()
{
    static TZEQTouchDlg::Responder r;
    return r;
}

} // namespace

TZEQTouchDlg::TZEQTouchDlg(QObject* owner) : QObject(owner)
{
}

TZEQTouchDlg::~TZEQTouchDlg()
{
    delete form_;
}

void TZEQTouchDlg::SetResponder(Responder r)
{
    ResponderSlot() = std::move(r);
}

bool TZEQTouchDlg::Execute()
{
    QWidget* ownerWindow = nullptr;
    if (auto* w = qobject_cast<QWidget*>(parent()))
        ownerWindow = w->window();
    delete form_;
    BtnColor = TouchButtonColor;
    BtnFocusColor = TouchFocusColor;
    form_ = new TTouchDlgForm(this, ownerWindow);
    TTouchDlgForm* form = form_;
    const bool noFont = foname.empty();
    form->ApplyDialogFont(noFont ? std::string("arial") : foname, noFont ? 1 : acharset);
    // The activation steps run once per run: a message box of the dialog
    // that closes would otherwise reset the filter and move the tree back
    // to InitialDir, and a corrected save name would land in another folder.
    form->FormActivate();
    if (ownerWindow) {
        const QPoint c = ownerWindow->geometry().center();
        form->move(c.x() - form->width() / 2, c.y() - form->height() / 2);
    } else if (QScreen* s = QGuiApplication::primaryScreen()) {
        form->move(s->geometry().center() - QPoint(form->width() / 2, form->height() / 2));
    }
    if (ResponderSlot()) {
        form->show();
        ResponderSlot()(*form);
        form->hide();
    } else {
        form->exec();
    }
    const bool result = form->Result();
    form_ = nullptr;
    delete form;
    return result;
}

} // namespace velto
