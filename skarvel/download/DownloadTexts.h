#pragma once

#include <QString>

// The interface texts the download shows, by their ids in the program's text
// table, in English (offset 0) or Russian (offset 200).
namespace DownloadTexts {

QString Text(int id, int languageOffset);

// The fixed Russian phrase that follows the date questions in both languages.
QString MondayDatePhrase();

} // namespace DownloadTexts
