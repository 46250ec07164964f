// The length fields of the material window, the configuration dialog and
// the export window, as rows of the length-field walk (LengthFields.h).
#include "LengthFields.h"

namespace velto::testing {

std::vector<TLengthField> MaterialLengthFields() { return {}; }

std::vector<TLengthField> KonfigLengthFields() { return {}; }

std::vector<TLengthField> ExportLengthFields() { return {}; }

} // namespace velto::testing
