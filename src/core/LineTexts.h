#pragma once

#include <QString>

// The few texts of src/core that users read (a file that cannot be opened) are language
// lines too. The language table lies above this layer, so it registers itself as the source
// of these texts; without it (a run before any language exists) the English text is used.
namespace kovrel {

using LineTextSource = QString (*)(int line);

void setLineTextSource(LineTextSource source);
// Language line n when a language table is registered and has it, else `english`.
QString lineText(int n, const char *english);

} // namespace kovrel
