/*
 * Gives text 104, the preview window's title, in Russian when languageOffset is 200 and in English
 * otherwise; any other id gives an empty string.
 */
#include "skarvel/print/PrintTexts.h"

QString PrintText(int id, int languageOffset)
{
    const bool russian = languageOffset == 200;
    switch (id) {
    case 104:
        return russian ? QStringLiteral("Skarvel 2.5 - просмотр перед печатью")
                       : QStringLiteral("Skarvel 2.5 - Print Preview");
    default:
        return QString();
    }
}
