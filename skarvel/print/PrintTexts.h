#pragma once

#include <QString>

// The interface texts the printing code needs, by their id in the interface
// text table; languageOffset is the form's (0 English, 200 Russian).
QString PrintText(int id, int languageOffset);
