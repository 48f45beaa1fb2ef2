#pragma once

#include <QString>

// The interface texts of the selection lists, the time-shift editor and the
// week and channel administration, by id in the language of the offset
// (0 English, 200 Russian).
QString SelectionText(int id, int languageOffset);
