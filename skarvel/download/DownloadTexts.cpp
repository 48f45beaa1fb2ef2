/*
 * Looks up the download texts by id in a fixed table that pairs each id with an English and a
 * Russian phrase. Text() picks the language from the offset. MondayDatePhrase() returns one fixed
 * phrase whatever the language.
 */
#include "skarvel/download/DownloadTexts.h"

#include <iterator>

namespace DownloadTexts {

namespace {
// One row of the table; both strings are UTF-8 literals that Text() turns into QString.
struct Entry
{
    // The id as used by the program's text table; ids here are not contiguous, so no row can be
    // found by position.
    int id;
    const char *english;
    const char *russian;
};

// Rows are searched in order, so if an id appeared twice only its first row would ever be
// returned.
const Entry entries[] = {
    {6, "Check For New TV Programs", "Проверить наличие новой программки"},
    {7, "Receive The Marked TV Programs", "Получить отмеченные телепрограммы"},
    {10, "Drop The Connection", "Прервать сеанс связи"},
    {59, "Checking Up For New TV Program On Server", "Проверяем, есть ли новая телепрограмма на сервере"},
    {60,
     "The Communication Session With TV Server Was Terminated With Error. Check Up The Proxy Server Setup. "
     "If Error Occures Repeatedly - Please Inform The Developer By E-Mail In The About Window",
     "Сеанс связи с ТВ сервером завершился ошибкой. Проверьте правильность настройки параметров Proxy "
     "сервера. Если ошибка будет повторяться - сообщите пожалуста разработчику на адрес, указаный в окне "
     "О программе"},
    {61, "New TV Program Found On The Server. Show The New List Of Accessible Channels?",
     "На сервере новая программа. Вывести новый список доступных каналов?"},
    {62, "New TV Program Found On The Server. Receive The List Of TV Channels",
     "На сервере новая телепрограмма. Получаем список телеканалов"},
    {63, "The New Program Is Not Present Yet. Show The List Of Accessible But Not Loaded Before Channels?",
     "Новой программы еще нет. Вывести список доступных, но не загруженных ранее каналов?"},
    {64, "Mark The Channels You Want To Receive And Push The \"Recieve TV Programs\" Button.",
     "Отметьте каналы, программу которых Вы хотите получить и нажмите кнопку - Получить ТВ программу"},
    {67, "Downloading The Program ", "Получаем программу "},
    {68, "All Channels Are Received. You Can Drop The Internet Connection.",
     "Все каналы получены. Можете отключится от сети Интернет."},
    {69, " From ", " из "},
    {70, " Is Executed", " сделано"},
    {71, "Connected", "Соединились"},
    {72, "Disconnected", "Отсоединились"},
    {73, "Host Resolved", "Нашли"},
    {74, "There Is No File On The Server", "На сервере нет файла"},
    {75, "Connection Failed", "Connection Failed"},
};
} // namespace

// A linear scan over the table; the table is small, so each call is cheap. For example, Text(69,
// 200) returns " из " and Text(69, 0) returns " From ".
QString Text(int id, int languageOffset)
{
    // The first row whose id matches decides the result. Only an offset of exactly 200 selects
    // Russian; any other offset, including unexpected ones, falls back to English.
    for (const Entry &e : entries)
        if (e.id == id)
            return QString::fromUtf8(languageOffset == 200 ? e.russian : e.english);
    // An id missing from the table yields an empty string rather than an error, so a caller shows
    // nothing for it.
    return QString();
}

QString MondayDatePhrase()
{
    return QStringLiteral("На сервере дата понедельника - ");
}

} // namespace DownloadTexts
