// The order window's print selection: the window hands the print what it
// needs (its order, its run's faults, its colours and the places for the
// print buttons), so that the print knows no window.
#pragma once

namespace velto {

class TFormAuftr;
class TPrintSelection;

// The print selection of an order window, created on first use.
TPrintSelection* PrintSelectionOf(TFormAuftr* Form);

} // namespace velto
