// The drawn parts of the touch file dialog: the pictures of its small
// buttons and the splitter between the folder tree and the file list.
#pragma once

#include <QImage>
#include <QSplitter>

namespace velto {

class TZEQBmp16Arr;

// The picture of one of the dialog's small buttons ("list", "details", "up",
// "newfolder", "rename", "copy", "paste", "delete", "grip"), Size pixels
// square, drawn on the transparent key colour (magenta, also in the
// bottom-left pixel).
QImage ToolPicture(const char* kind, int size);

// A horizontal splitter whose handle is 16 pixels wide and shows the first
// of Pictures drawn transparently at (4, 4).
class TDlgSplitter : public QSplitter {
public:
    TDlgSplitter(QWidget* parent, const TZEQBmp16Arr* pictures) : QSplitter(Qt::Horizontal, parent), pictures_(pictures) {}

protected:
    QSplitterHandle* createHandle() override;

private:
    const TZEQBmp16Arr* pictures_;
};

} // namespace velto
