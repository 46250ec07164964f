/*
 * Builds a panel with a title, a folder tree and OK and Cancel buttons, and turns the two clicks
 * into okClicked and cancelClicked for the configuration dialog, which calls SetTitle and Open
 * and, after OK, reads SelectedFolder.
 */
#include "app/KonfigFolderPicker.h"

#include "common/QtText.h"

#include <QFileSystemModel>
#include <QLabel>
#include <QTreeView>

namespace velto {

TKonfigFolderPicker::TKonfigFolderPicker(QWidget* Parent) : TZEQRPanel(Parent)
{
    setObjectName(QStringLiteral("pnlseltree"));
    SetColor(TouchFocusColor);
    SetRBorderStyle(r3D);
    setGeometry(100, 40, 500, 440);
    using K = TKonfigKind;
    controls_.Build(
        {
            {K::Label, &Label72, "Label72", "", {12, 8, 470, 22}},
            {K::FolderTree, &shelltree, "shelltree", "", {12, 34, 476, 340}},
            {K::Button, &Buttonok, "Buttonok", "", {12, 384, 100, 44}},
            {K::Button, &Buttoncancel, "Buttoncancel", "", {388, 384, 100, 44}},
        },
        this);
    // Relies on the FolderTree entry giving the tree a QFileSystemModel; the static cast does not
    // check it, and SelectedFolder and SelectFolder both go through this pointer.
    shellmodel = static_cast<QFileSystemModel*>(shelltree->model());

    ShowButtonPicture(Buttonok, "btn_ok");
    ShowButtonPicture(Buttoncancel, "btn_cancel");
    // The dialog connects these signals to its own handlers, which also hide the panel again.
    Buttonok->OnClick = [this](QObject*) { emit okClicked(); };
    Buttoncancel->OnClick = [this](QObject*) { emit cancelClicked(); };
}

void TKonfigFolderPicker::Open()
{
    show();
    raise();
    shelltree->setFocus();
}

void TKonfigFolderPicker::SetTitle(const std::string& Title)
{
    Label72->setText(Q(Title));
}

std::string TKonfigFolderPicker::SelectedFolder() const
{
    const QModelIndex i = shelltree->currentIndex();
    if (!i.isValid())
        return {};
    // An invalid current index, as when nothing is selected, gives the empty string above;
    // otherwise this is the model's path of the current item, to which the dialog appends the
    // trailing slash.
    return shellmodel->filePath(i).toStdString();
}

void TKonfigFolderPicker::SelectFolder(const std::string& Folder)
{
    const QModelIndex i = shellmodel->index(Q(Folder));
    if (i.isValid()) {
        shelltree->setCurrentIndex(i);
        shelltree->scrollTo(i);
    }
}

} // namespace velto
