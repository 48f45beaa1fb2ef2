// The language of the window: the captions from the text table, the language
// radio buttons and the date and weekday labels of the clock box.
#include "common/TClock.h"
#include "common/TSettingsStore.h"
#include "skarvel/shell/TSkarvelForm.h"
#include "skarvel/shell/TTextTable.h"

#include <QLabel>
#include <QLocale>
#include <QRadioButton>
#include <QSignalBlocker>

namespace {

// Says which property a table text goes to. For Text and Title, setCaption picks a property by
// name; AccessibleName sets the widget's screen-reader name.
enum class Set { Text, Title, AccessibleName };

// One entry of captions: the objectName to look up, the table id of its text and the property it
// sets. A label and its edit share one id, so the edit is read out with the label's words.
struct Caption
{
    const char *control;
    int id;
    Set what;
};

// Every control captioned from the table, in id order. Controls are found by
// name, so one that a panel has not built (yet) is skipped and gets its
// caption at the next switch once it exists.
constexpr Caption captions[] = {
    {"FlatSpeedButton11", 2, Set::Text},
    {"FlatSpeedButton12", 3, Set::Text},
    {"FlatSpeedButton13", 4, Set::Text},
    {"FlatSpeedButton14", 5, Set::Text},
    {"FlatSpeedButton19", 6, Set::Text},
    {"FlatSpeedButton20", 7, Set::Text},
    {"FlatSpeedButton27", 10, Set::Text},
    {"FlatSpeedButton15", 11, Set::Text},
    {"FlatSpeedButton16", 12, Set::Text},
    {"FlatSpeedButton17", 13, Set::Text},
    {"FlatSpeedButton18", 14, Set::Text},
    {"FlatCheckBox1", 15, Set::Text},
    {"FlatCheckBox2", 16, Set::Text},
    {"FlatCheckBox3", 17, Set::Text},
    {"FlatCheckBox4", 18, Set::Text},
    {"FlatCheckBox5", 19, Set::Text},
    {"FlatCheckBox6", 20, Set::Text},
    {"FlatCheckBox7", 21, Set::Text},
    {"FlatButton1", 22, Set::Text},
    {"FlatSpeedButton1", 23, Set::Text},
    {"FlatSpeedButton2", 24, Set::Text},
    {"FlatSpeedButton3", 25, Set::Text},
    {"FlatSpeedButton4", 26, Set::Text},
    {"FlatSpeedButton5", 27, Set::Text},
    {"FlatSpeedButton6", 28, Set::Text},
    {"FlatSpeedButton7", 29, Set::Text},
    {"FlatSpeedButton8", 30, Set::Text},
    {"FlatSpeedButton9", 31, Set::Text},
    {"FlatSpeedButton31", 32, Set::Text},
    {"FlatSpeedButton22", 33, Set::Text},
    {"FlatSpeedButton23", 34, Set::Text},
    {"FlatSpeedButton24", 35, Set::Text},
    {"GroupBox1", 36, Set::Title},
    {"Label4", 37, Set::Text},
    {"Edit1", 37, Set::AccessibleName},
    {"Label5", 38, Set::Text},
    {"Edit2", 38, Set::AccessibleName},
    {"Label6", 39, Set::Text},
    {"Edit3", 39, Set::AccessibleName},
    {"Label7", 40, Set::Text},
    {"Edit4", 40, Set::AccessibleName},
    {"CheckBox1", 41, Set::Text},
    {"CheckBox2", 42, Set::Text},
    {"CheckBox3", 43, Set::Text},
    {"Label1", 44, Set::Text},
    {"N1", 48, Set::Title},
    {"N2", 49, Set::Text},
    {"N3", 50, Set::Text},
    {"N4", 51, Set::Text},
    {"N5", 52, Set::Text},
    {"N6", 53, Set::Title},
    {"N7", 54, Set::Text},
    {"N8", 55, Set::Text},
    {"GroupBox2", 56, Set::Title},
    {"RadioButton1", 57, Set::Text},
    {"RadioButton2", 58, Set::Text},
    {"N10", 76, Set::Text},
    {"N11", 77, Set::Text},
    {"N12", 78, Set::Text},
    {"ICQ1", 79, Set::Text},
    {"N13", 80, Set::Text},
    {"N14", 81, Set::Title},
    {"FlatSpeedButton29", 83, Set::Text},
    {"FlatSpeedButton28", 84, Set::Text},
    {"FlatSpeedButton32", 85, Set::Text},
    {"FlatSpeedButton30", 86, Set::Text},
    {"Label16", 88, Set::Text},
    {"Label17", 89, Set::Text},
    {"FlatSpeedButton34", 90, Set::Text},
    {"FlatSpeedButton33", 91, Set::Text},
    {"Label15", 92, Set::Text},
    {"FlatCheckBox8", 93, Set::Text},
    {"Label8", 94, Set::Text},
    {"Label14", 95, Set::Text},
    {"Label13", 96, Set::Text},
    {"Label9", 97, Set::Text},
    {"Label10", 98, Set::Text},
    {"Label11", 99, Set::Text},
    {"Label12", 100, Set::Text},
    {"FlatSpeedButton10", 101, Set::Text},
};

// Views without a caption are named for screen readers from the table: a text,
// or two joined with ": " ("Selected: Monday").
struct ViewName
{
    const char *control;
    int id;
    // Zero means the name is the text of id alone; any other id adds its text after ": ".
    int detailId;
};

// RichEdit9, for instance, is named text 31, then ": ", then text 15; RichEdit2 gets text 15
// alone.
constexpr ViewName viewNames[] = {
    {"RichEdit2", 15, 0},   {"RichEdit3", 16, 0},   {"RichEdit4", 17, 0},   {"RichEdit5", 18, 0},
    {"RichEdit6", 19, 0},   {"RichEdit7", 20, 0},   {"RichEdit8", 21, 0},   {"RichEdit9", 31, 15},
    {"RichEdit10", 31, 16}, {"RichEdit11", 31, 17}, {"RichEdit12", 31, 18}, {"RichEdit13", 31, 19},
    {"RichEdit14", 31, 20}, {"RichEdit15", 31, 21}, {"RichEdit16", 31, 101}, {"RichEdit17", 32, 0},
};

// Lists the table has no text for.
struct OwnName
{
    const char *control;
    // Both texts are UTF-8 literals, picked in ApplyLanguage by the table's current language.
    const char *english;
    const char *russian;
};

constexpr OwnName ownNames[] = {
    {"TextListBox1", "TV channels", "Телеканалы"},
    {"ListBox1", "TV channels", "Телеканалы"},
    {"ListBox2", "Weeks", "Недели"},
};

// Captions go through the property system, so buttons, labels, actions,
// menus and group boxes are all served without knowing their class.
void setCaption(QObject *control, Set what, const QString &text)
{
    // Only widgets carry an accessible name; a non-widget object found under that name is left as
    // it is.
    if (what == Set::AccessibleName) {
        if (auto *w = qobject_cast<QWidget *>(control))
            w->setAccessibleName(text);
        return;
    }
    // A Title entry tries the "title" property first and falls back to "text"; a Text entry tries
    // them the other way round. So a group box, a menu or a label each get the one they have, and
    // an object with neither keeps its caption.
    const char *first = what == Set::Title ? "title" : "text";
    const char *second = what == Set::Title ? "text" : "title";
    const QMetaObject *meta = control->metaObject();
    if (meta->indexOfProperty(first) >= 0)
        control->setProperty(first, text);
    else if (meta->indexOfProperty(second) >= 0)
        control->setProperty(second, text);
}

// Date label text: day, month and four-digit year, separated by the
// system's date separator.
QString dateText(const QDate &date)
{
    // Used when the short format has no separator character at all.
    QChar separator = QLatin1Char('/');
    // The separator is the first character of the short format that is neither a letter, a space
    // nor a quote: "dd.MM.yyyy" gives '.', "M/d/yy" gives '/'.
    for (const QChar c : QLocale::system().dateFormat(QLocale::ShortFormat))
        if (!c.isLetter() && !c.isSpace() && c != QLatin1Char('\'')) {
            separator = c;
            break;
        }
    // The order is always day, month, year, whatever order the locale uses: day 5 of month 3 with
    // '.' reads "05.03." followed by the four-digit year.
    return date.toString(QStringLiteral("dd%1MM%1yyyy").arg(separator));
}

} // namespace

int TSkarvelForm::LanguageOffset() const
{
    // Reads the table's offset, so it follows every SetLanguageOffset, including the early one
    // made when the settings store opens.
    return TTextTable::LanguageOffset();
}

void TSkarvelForm::ApplyStartupLanguage()
{
    // Any stored value other than "rus", a missing key included, selects English.
    const bool russian = settings_->ReadText(QStringLiteral("Main"), QStringLiteral("Lang"),
                                             QStringLiteral("eng")) == QLatin1String("rus");
    {
        // The blockers keep the radio buttons' toggled connections from running RadioButton1Click
        // during setChecked; the call below then runs it exactly once.
        const QSignalBlocker block1(RadioButton1);
        const QSignalBlocker block2(RadioButton2);
        (russian ? RadioButton1 : RadioButton2)->setChecked(true);
    }
    // Runs even when the right button was already checked, so captions and date labels are filled
    // at start-up.
    RadioButton1Click();
}

void TSkarvelForm::RadioButton1Click()
{
    // Both radio buttons lead here, and the choice is read from RadioButton2 alone: checked means
    // English, unchecked means Russian.
    const int offset = RadioButton2->isChecked() ? TTextTable::English : TTextTable::Russian;
    // The table's offset is set before the captions and dates are refilled; languageOffset_ keeps
    // the form's own copy.
    TTextTable::SetLanguageOffset(offset);
    languageOffset_ = offset;
    ApplyLanguage();
    ShowDateLabels();
}

void TSkarvelForm::ApplyLanguage()
{
    // Each switch looks every control up again by objectName among all descendants, so table order
    // and build order need not match.
    for (const Caption &c : captions)
        if (QObject *control = findChild<QObject *>(QLatin1String(c.control)))
            setCaption(control, c.what, TextOf(c.id));
    for (const ViewName &v : viewNames)
        if (auto *view = findChild<QWidget *>(QLatin1String(v.control)))
            view->setAccessibleName(v.detailId ? TextOf(v.id) + QStringLiteral(": ") + TextOf(v.detailId)
                                               : TextOf(v.id));
    // The lists' own names follow the same offset the table texts were just read in.
    const bool russian = TTextTable::LanguageOffset() == TTextTable::Russian;
    for (const OwnName &n : ownNames)
        if (auto *list = findChild<QWidget *>(QLatin1String(n.control)))
            list->setAccessibleName(QString::fromUtf8(russian ? n.russian : n.english));
}

void TSkarvelForm::ShowDateLabels()
{
    // Today's date comes from the program clock TClock, not from the system date directly.
    const QDate today = TClock::Instance().Now().date();
    Label3->setText(dateText(today));
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so ids 15 to 21 hold the weekday names: a
    // Wednesday (3) shows text 17.
    Label2->setText(TextOf(14 + today.dayOfWeek()));
}
