// The reports of an optimisation result: cutting plans (one page per plan
// with its information row, a scaled drawing of the board and the table of
// its parts) and press plans (the plans of each material as press loads,
// without drawings).
#pragma once

#include "controls/TouchStyle.h"

#include <string>
#include <vector>

namespace velto {

struct TOrdDat;
struct TPageCursor;
class TZEQBmp16Array;
class TZEQProgressBar;

// Materials: the entries of the print selection, one per material of the
// order in the order's list; true for a checked entry.
void PrintCuttingPlans(const std::string& Section, TOrdDat& Order, TZEQBmp16Array* SurfaceImages,
                       TColor ElementColour, TColor BlockColour, TColor FillerColour, TColor RemnantColour,
                       const std::vector<bool>& Materials, TZEQProgressBar* ProgressBar);
void PrintPressPlans(const std::string& Section, TOrdDat& Order, const std::vector<bool>& Materials,
                     TZEQProgressBar* ProgressBar);

// The parts of a plan page; they work on the material and plan that the
// report has made current (Cur.MaterialIndex, Cur.PlanIndex).
void PrintPlanInfoRow(TPageCursor& Cur, int LineCount, const std::string& Section, TOrdDat& Order);
// The board to scale, centred on the drawing area, each piece filled by
// its kind and labelled as on the results page.
void DrawPlanGraphic(TPageCursor& Cur, TOrdDat& Order, TZEQBmp16Array* SurfaceImages, TColor ElementColour,
                     TColor BlockColour, TColor FillerColour, TColor RemnantColour);
void PrintPlanPartRows(TPageCursor& Cur, int LineCount, int PartCount, const std::string& Section, TOrdDat& Order);

// The largest item 4 (text line) among the keys Prefix + First … Last, at
// least 1; with NonNegativeColumn only keys whose item 3 is not negative.
int LayoutLineCount(const std::string& Section, const std::string& Prefix, int First, int Last,
                    bool NonNegativeColumn = false);

} // namespace velto
