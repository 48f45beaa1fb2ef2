/*
 * Serves the interface texts by number from one fixed table of English and Russian pairs, and
 * keeps the language choice shared by the whole process. A caller passes TextOf a bare id; the
 * current language offset is added, and Entry splits the sum back into an id and a language before
 * scanning the table. SetLanguageOffset switches three things together: it stores the offset, sets
 * the Messages flag and installs or removes Qt's own Russian translation.
 */
#include "common/TTextTable.h"

#include "common/Messages.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <atomic>

namespace {

// One row of the table: the number callers ask by and the two texts shown for it.
struct Text
{
    // Unique within the table. Gaps in the numbering (1, 8, 9, 45 to 47 and others) have no row
    // and read as an empty string; some texts appear under two ids (11 and 31, 83 and 102).
    int id;
    const char *english;
    // Entry decodes both texts with QString::fromUtf8, so the literals must stay UTF-8.
    const char *russian;
};

// Texts kept exactly as the program has always shown them, blanks at either
// end included (some are joined with others into one message).
constexpr Text table[] = {
    {2, "View TV Programs",
         "Просмотр телепрограмм"},
    {3, "Receive TV Programs",
         "Получение телепрограмм"},
    {4, "Options",
         "Настройки"},
    {5, "Print TV Programs",
         "Печать телепрограмм"},
    {6, "Check For New TV Programs",
         "Проверить наличие новой программки"},
    {7, "Receive The Marked TV Programs",
         "Получить отмеченные телепрограммы"},
    {10, "Drop The Connection",
         "Прервать сеанс связи"},
    {11, "Selected",
         "Отобранные"},
    {12, "All TV Channels",
         "Все телеканалы"},
    {13, "By days",
         "По дням"},
    {14, "By Channels",
         "По каналам"},
    {15, "Monday",
         "Понедельник"},
    {16, "Tuesday",
         "Вторник"},
    {17, "Wednesday",
         "Среда"},
    {18, "Thursday",
         "Четверг"},
    {19, "Friday",
         "Пятница"},
    {20, "Saturday",
         "Суббота"},
    {21, "Sunday",
         "Воскресенье"},
    {22, "Print",
         "Печатать"},
    {23, "Mon",
         "Пн"},
    {24, "Tue",
         "Вт"},
    {25, "Wed",
         "Ср"},
    {26, "Thu",
         "Чт"},
    {27, "Fri",
         "Пт"},
    {28, "Sat",
         "Сб"},
    {29, "Sun",
         "Вс"},
    {30, "All",
         "Все"},
    {31, "Selected",
         "Отобранные"},
    {32, "Now",
         "Сейчас"},
    {33, "Set The Time Difference",
         "Установка сдвига времени"},
    {34, "Sort The Channels",
         "Сортировка каналов"},
    {35, "Save Custom Changes",
         "Сохранить изменения настроек"},
    {36, "Proxy Setup",
         "Параметры прокси"},
    {37, "Host",
         "адрес"},
    {38, "Port",
         "порт"},
    {39, "Login",
         "логин"},
    {40, "Password",
         "пароль"},
    {41, "Use The Proxy Server",
         "Использовать прокси сервер"},
    {42, "Password Required By Proxy",
         "Прокси требует пароль"},
    {43, "Save The Password",
         "Сохранить пароль"},
    {44, "Now:",
         "Сейчас:"},
    {48, "Useful Links",
         "Полезные ссылки"},
    {49, "Skarvel Home Page",
         "Домашняя страница Skarvelа"},
    {50, "Jokes",
         "Анекдоты"},
    {51, "The Psychological Tests",
         "Психологические тесты"},
    {52, "Exit",
         "Выход"},
    {53, "Help",
         "Помощь"},
    {54, "About",
         "О программе"},
    {55, "Index",
         "Содержание"},
    {56, "Language",
         "Язык"},
    {57, "Russian",
         "Русский"},
    {58, "English",
         "Английский"},
    {59, "Checking Up For New TV Program On Server",
         "Проверяем, есть ли новая телепрограмма на сервере"},
    {60, "The Communication Session With TV Server Was Terminated With Error. Check Up The Proxy Server Setup. If Error Occures Repeatedly - Please Inform The Developer By E-Mail In The About Window",
         "Сеанс связи с ТВ сервером завершился ошибкой. Проверьте правильность настройки параметров Proxy сервера. Если ошибка будет повторяться - сообщите пожалуста разработчику на адрес, указаный в окне О программе"},
    {61, "New TV Program Found On The Server. Show The New List Of Accessible Channels?",
         "На сервере новая программа. Вывести новый список доступных каналов?"},
    {62, "New TV Program Found On The Server. Receive The List Of TV Channels",
         "На сервере новая телепрограмма. Получаем список телеканалов"},
    {63, "The New Program Is Not Present Yet. Show The List Of Accessible But Not Loaded Before Channels?",
         "Новой программы еще нет. Вывести список доступных, но не загруженных ранее каналов?"},
    {64, "Mark The Channels You Want To Receive And Push The \"Receive TV Programs\" Button.",
         "Отметьте каналы, программу которых Вы хотите получить и нажмите кнопку - Получить ТВ программу"},
    {67, "Downloading The Program ",
         "Получаем программу "},
    {68, "All Channels Are Received. You Can Drop The Internet Connection.",
         "Все каналы получены. Можете отключится от сети Интернет."},
    {69, " From ",
         " из "},
    {70, " Is Executed",
         " сделано"},
    {71, "Connected",
         "Соединились"},
    {72, "Disconnected",
         "Отсоединились"},
    {73, "Host Resolved",
         "Нашли"},
    {74, "There Is No File On The Server",
         "На сервере нет файла"},
    {75, "Connection Failed",
         "Connection Failed"},
    {76, "Libraries",
         "Библиотеки"},
    {77, "Rock-site",
         "Рок-сайт"},
    {78, "The Nonalcoholic Drinks",
         "Безалкогольные напитки"},
    {79, "ICQ List",
         "ICQ лист"},
    {80, "Juicy Jokes",
         "Пикантные анекдоты"},
    {81, "Cool Links",
         "Интересные ссылки"},
    {83, "Delete",
         "Удалить"},
    {84, "Font",
         "Шрифт"},
    {85, "Put The Icon On The Desktop",
         "Иконку на рабочий стол"},
    {86, "Delete The Channel",
         "Удалить канал"},
    {88, "Hours",
         "Часы"},
    {89, "Minutes",
         "Минуты"},
    {90, "Save",
         "Сохранить"},
    {91, "Hide",
         "Скрыть"},
    {92, "Select The Title Of The Channel From The List, Set The Time Difference And Push The Save Button. Push The Hide Button To Return To The Setup Panel",
         "Выберите слева в списке название канала, установите для него значение сдвига времени и нажмите кнопку Сохранить. Чтобы вернуться в панель Настройки нажмите кнопку Скрыть"},
    {93, "All Days",
         "Все дни"},
    {94, "Columns",
         "Колонок"},
    {95, "Between Columns",
         "Между колонками"},
    {96, "Print margin:",
         "Поля печати:"},
    {97, "Left",
         "Левое"},
    {98, "Right",
         "Правое"},
    {99, "Top",
         "Верхнее"},
    {100, "Bottom",
         "Нижнее"},
    {101, "Next Mon",
         "Следующий Пн"},
    {102, "Delete",
         "Удалить"},
    {103, "From The List Of Selected Channels?",
         "из списка отобранных передач?"},
    {104, "Skarvel 2.5 - Print Preview",
         "Skarvel 2.5 - просмотр перед печатью"},
    {105, "At First Select A Program",
         "Сначала отметьте передачу"},
    {106, "You Want To Put In The Selected List",
         "которую хотите занести в отобранное"},
    {107, "Cannot Put It In The Selected List",
         "А вот это занести в отобранное не получается"},
    {108, "This Record Already Exists In The Selected List",
         "Такая запись в отобранном уже есть"},
    {109, "It Is The Last Downloaded Week. It Cannot Be Deleted",
         "Это последняя из загруженных недель. Ее удалить нельзя"},
    {110, "The Week Is Successfully Deleted",
         "Неделя успешно удалена"},
    {111, "Attempt To Delete The Directory With Files Of The Week Failed",
         "Попытка удалить директорию с файлами недели не удалась"},
    {112, "Done",
         "Сделано"},
    {113, "The Channel For Which We Set The Time Correction Is Not Selected",
         "Не выбран канал, для которого устанавливаем коррекцию времени"},
    {114, "The Channel Is Successfully Deleted",
         "Канал успешно удален"},
};

// Holds English or Russian only, since SetLanguageOffset folds any other value to English.
std::atomic<int> languageOffset{TTextTable::English};

// Linear scan returning the first row with this id, or null; the table has just over a hundred
// rows, so a lookup walks at most that many.
const Text *find(int id)
{
    for (const Text &t : table)
        if (t.id == id)
            return &t;
    return nullptr;
}

} // namespace

// Takes a number that already carries the language: values at or above Russian are Russian ids
// shifted by that offset, smaller values are read as plain English ids.
QString TTextTable::Entry(int n)
{
    const bool russian = n >= Russian;
    // For example, with the offset set to Russian, TextOf(52) passes 52 + Russian here, which
    // subtracts back to 52 and returns the Russian text of row 52.
    const Text *t = find(russian ? n - Russian : n);
    // An unknown id yields an empty string, not a placeholder, so a missing row shows as blank
    // text.
    if (!t)
        return QString();
    return QString::fromUtf8(russian ? t->russian : t->english);
}

QString TTextTable::TextOf(int id)
{
    // Callers pass a bare id; the offset in force now picks the language.
    return Entry(id + LanguageOffset());
}

int TTextTable::LanguageOffset()
{
    return languageOffset.load();
}

void TTextTable::SetLanguageOffset(int offset)
{
    // Folding every other value to English keeps Entry's split of id and language well defined.
    languageOffset.store(offset == Russian ? Russian : English);
    // Messages::Say reads this flag, so the program's own error texts switch together with the
    // table.
    Messages::SetRussian(offset == Russian);
    // Needs a running application; before one exists the Qt side is skipped and only the table and
    // Messages switch.
    ApplyQtTranslations(offset == Russian);
}

// The translator is created and loaded on the first call that has an application and reused on
// every later switch; the application is its parent and deletes it.
void TTextTable::ApplyQtTranslations(bool russian)
{
    // Qt's own texts (dialog buttons, the file chooser, the print preview)
    // speak the interface language too: Debian's qt6-translations-l10n.
    static QTranslator *qtRussian = nullptr;
    // Without an application there is nothing to parent the translator to or install it into.
    if (!QCoreApplication::instance())
        return;
    if (!qtRussian) {
        qtRussian = new QTranslator(QCoreApplication::instance());
        // Looks in Qt's translations folder for qtbase joined by an underscore to the Russian
        // locale's name, such as qtbase_ru.qm. A failed load only warns: the translator stays
        // empty and Qt's texts stay English.
        if (!qtRussian->load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            qWarning("Qt's Russian texts (qtbase_ru.qm) are not installed");
    }
    // An empty translator is never installed; switching to English, or to Russian without the
    // file, removes it, which does nothing when it was not installed.
    if (russian && !qtRussian->isEmpty())
        QCoreApplication::installTranslator(qtRussian);
    else
        QCoreApplication::removeTranslator(qtRussian);
}

QString TTextTable::FirstRunLanguage(int qlocaleLanguage)
{
    // Picks the first value of the Lang setting from the system language: QLocale::Russian gives
    // "rus", any other language "eng", the same text as that setting's default.
    return qlocaleLanguage == QLocale::Russian ? QStringLiteral("rus") : QStringLiteral("eng");
}

QString TextOf(int id)
{
    // Free-function shorthand with the same language rules as TTextTable::TextOf.
    return TTextTable::TextOf(id);
}
