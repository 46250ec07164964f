// Gives a window and its controls the font of the active language.
#pragma once

class QWidget;

namespace velto {

// Updates SprachCharset from the active language, sets StdFont ("arial")
// and gives every control of Form of the listed kinds that font: labels,
// edits, memos and rich edits, list and combo boxes, grids, group boxes,
// scroll boxes, panels and the touch controls. Only exact classes count; a
// subclass keeps its own font. Controls of other windows inside Form (MDI
// children) are left alone. Message boxes and touch file dialogs owned by
// Form get the font name and the character set.
// The character-set number stays data (Qt draws Unicode whatever it is).
void ApplyLanguageFont(QWidget* Form);

} // namespace velto
