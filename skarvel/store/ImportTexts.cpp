/*
 * Keeps the English and Russian wording of each text id in one table, which Text searches in
 * order. Text picks the language from TTextTable's current offset on every call, so a language
 * change takes effect without a reload. The strings are UTF-8 literals decoded with fromUtf8. Done
 * and AskReplace fill the "%n" placeholders of their entries.
 */
#include "skarvel/store/ImportTexts.h"

#include "common/TTextTable.h"

namespace ImportTexts {

namespace {

struct TEntry
{
    Id id;
    const char *english;
    const char *russian;
};

// Rows are found by id, so their order does not matter; if an id appears twice, the first row
// wins, and an id with no row gives an empty text.
const TEntry entries[] = {
    {Id::OpenButton, "Open XMLTV Guide", "Открыть телегид XMLTV"},
    {Id::ChooserTitle, "Open An XMLTV Guide", "Открыть телегид XMLTV"},
    {Id::ChooserFilter, "XMLTV guides (*.xml *.xml.gz);;All files (*)",
     "Телегиды XMLTV (*.xml *.xml.gz);;Все файлы (*)"},
    {Id::ZoneLabel, "Time zone of the guide's times:", "Часовой пояс времени телегида:"},
    {Id::ZoneSystem, "This computer's", "Как на этом компьютере"},
    {Id::DayStartLabel, "A TV day starts at (hour):", "Телевизионные сутки начинаются в (час):"},
    {Id::UnknownZone, "Unknown time zone \"%1\": give a name such as Europe/Moscow or an offset such as +03:00.",
     "Неизвестный часовой пояс \"%1\": укажите название, например Europe/Moscow, или смещение, например +03:00."},
    {Id::CancelButton, "Stop", "Прервать"},
    {Id::Reading, "Reading the TV guide %1", "Читаем телегид %1"},
    {Id::Writing, "Writing the week %1", "Записываем неделю %1"},
    {Id::AskReplace,
     "The week %1 already holds the programs of %2 channels of this guide (%3). Replace them with the guide's?\n"
     "No keeps them and adds only the channels the week lacks.",
     "В неделе %1 уже есть программы %2 каналов этого телегида (%3). Заменить их программами из телегида?\n"
     "Нет - оставить их и добавить только недостающие каналы."},
    {Id::Done, "The guide is open: %1 (%2 new), %3 added, %4 replaced, %5 kept.",
     "Телегид открыт: недель - %1 (новых - %2), добавлено каналов - %3, заменено программ - %4, оставлено - %5."},
    {Id::Cancelled, "Opening the guide was cancelled. Weeks written before stay complete; nothing else was changed.",
     "Открытие телегида прервано. Уже записанные недели сохранены целиком, больше ничего не изменено."},
    {Id::Failed, "The TV guide cannot be opened:\n%1", "Телегид открыть не удалось:\n%1"},
    {Id::NothingWritten, "Nothing was written.", "Ничего не записано."},
    {Id::Running,
     "skarvel is running: open the guide with its \"Open XMLTV Guide\" button, or close skarvel first.",
     "skarvel уже запущен: откройте телегид его кнопкой \"Открыть телегид XMLTV\" или сначала закройте skarvel."},
    {Id::Usage, "Usage: skarvel --import GUIDE.xml[.gz] [--time-zone ZONE] [--day-start HOUR] [--replace]",
     "Запуск: skarvel --import ТЕЛЕГИД.xml[.gz] [--time-zone ПОЯС] [--day-start ЧАС] [--replace]"},
    {Id::SearchPlaceholder, "Find a program (Ctrl+F)", "Найти передачу (Ctrl+F)"},
    {Id::SearchName, "Find a program in the week", "Поиск передачи в неделе"},
    {Id::ResultsName, "Programs found", "Найденные передачи"},
    {Id::NothingFound, "Nothing found", "Ничего не найдено"},
    {Id::FoundCount, "%1 programs found", "Найдено передач: %1"},
    {Id::MoreFound, "%1 of %2 — type more", "%1 из %2 — уточните запрос"},
    {Id::ReadingWeek, "Reading the week's programs…", "Читаем программы недели…"},
    {Id::DayNames, "Mon|Tue|Wed|Thu|Fri|Sat|Sun", "Пн|Вт|Ср|Чт|Пт|Сб|Вс"},
};

} // namespace

QString Text(Id id)
{
    // Any offset other than Russian gives the English text.
    const bool russian = TTextTable::LanguageOffset() == TTextTable::Russian;
    for (const TEntry &e : entries)
        if (e.id == id)
            return QString::fromUtf8(russian ? e.russian : e.english);
    return QString();
}

QString Done(int weeks, int newWeeks, int added, int replaced, int kept)
{
    // The Russian text names each count before it, so it needs no plural forms.
    const bool russian = TTextTable::LanguageOffset() == TTextTable::Russian;
    // English uses the singular only for exactly 1: counted(1, "week", "weeks") is "1 week",
    // counted(0, ...) is "0 weeks"; Russian gives only the number.
    const auto counted = [russian](int n, const char *one, const char *many) {
        return russian ? QString::number(n) : QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
    };
    // Each arg() fills the lowest placeholder left. Done(2, 1, 5, 0, 3) in English gives "The
    // guide is open: 2 weeks (1 new), 5 channels added, 0 programs replaced, 3 kept."
    return Text(Id::Done)
        .arg(counted(weeks, "week", "weeks"))
        .arg(newWeeks)
        .arg(counted(added, "channel", "channels"))
        .arg(counted(replaced, "program", "programs"))
        .arg(kept);
}

QString AskReplace(const QString &weekLabel, const QStringList &names)
{
    // At most five names are listed, but %2 is the full count: with 7 names, the first five are
    // followed by ", …" and the count reads 7.
    constexpr int shown = 5;
    QString list = names.mid(0, shown).join(QStringLiteral(", "));
    if (names.size() > shown)
        list += QStringLiteral(", …");
    return Text(Id::AskReplace).arg(weekLabel).arg(names.size()).arg(list);
}

} // namespace ImportTexts
