/*
 * Looks up an interface text by its id in a fixed table of English and Russian pairs. A language
 * offset of 200 gives the Russian text and any other offset gives the English. An unknown id gives
 * an empty QString.
 */
#include "skarvel/selection/SelectionText.h"

namespace {

struct Entry
{
    int id;
    const char *english;
    const char *russian;
};

// The ids need not be contiguous. The lookup scans the table linearly, so the order of entries
// does not matter, and a duplicated id would return its first entry.
const Entry texts[] = {
    {102, "Delete", "Удалить"},
    {103, "From The List Of Selected Channels?", "из списка отобраных передач?"},
    {105, "At First Select A Program", "Сначала отметьте передачу"},
    {106, "You Want To Put In The Selected List", "которую хотите занести в отобранное"},
    {107, "Cannot Put It In The Selected List", "А вот это занести в отобранное не получается"},
    {108, "This Record Already Exists In The Selected List", "Такая запись в отобранном уже есть"},
    {109, "It Is The Last Downloaded Week. It Cannot Be Delete", "Это последняя из загруженых недель. Ее удалить нельзя"},
    {110, "The Week Is Successfully Deleted", "Неделя успешно удалена"},
    {111, "Attempt To Delete The Directory With Files Of The Week Failed",
     "Попытка удалить директорию с файлами недели не удалась"},
    {112, "Done", "Сделано"},
    {113, "The Channel For Which We Set The Time Correction Is Not Selected",
     "Не выбран канал, для которого устанавливаем коррекцию времени"},
    {114, "The Channel Is Successfully Deleted", "Канал успешно удален"},
};

} // namespace

QString SelectionText(int id, int languageOffset)
{
    for (const Entry &e : texts)
        if (e.id == id)
            return QString::fromUtf8(languageOffset == 200 ? e.russian : e.english);
    return QString();
}
