// Every accessible name, description and tooltip of ours, and our messages,
// follow the interface language: in English no Cyrillic reaches a screen reader
// except the captions the design fixes in Russian.
#include "common/TTextTable.h"
#include "skarvel/app/TAboutBox.h"
#include "skarvel/download/TForm7.h"
#include "skarvel/export/TForm3.h"
#include "skarvel/widgets/TDialogs.h"
#include "tests/support/TWindowRig.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>
#include <QRegularExpression>
#include <QtTest>

namespace {

bool HasCyrillic(const QString &text)
{
    static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    return text.contains(cyrillic);
}

// A control's accessible name is its caption where it has one, so a caption
// the design fixes in Russian (the about box, the week chooser, the export
// dialog, the news panel) is read in Russian; so are the about box's two
// tooltips and its scrolling text, which the design gives in Russian only.
bool RussianByDesign(const QWidget *w, const QString &text)
{
    static const QStringList designTexts = {
        QStringLiteral("На домашнюю страницу в Интернет за последней версией"),
        QStringLiteral("Отправить письмо создателю программы"),
    };
    if (designTexts.contains(text))
        return true;
    if (w->objectName() == QLatin1String("SecretPanel1") && text == w->accessibleDescription())
        return true;
    QString caption;
    if (const auto *label = qobject_cast<const QLabel *>(w))
        caption = label->text();
    else if (const auto *button = qobject_cast<const QAbstractButton *>(w))
        caption = button->text();
    return !caption.isEmpty() && caption.simplified() == text.simplified();
}

// "objectName (class): text" for every text a screen reader reads that is in
// Russian and not fixed so by the design.
QStringList RussianTexts(const QWidget *root)
{
    QStringList found;
    QList<const QWidget *> widgets{root};
    for (const QWidget *w : root->findChildren<QWidget *>())
        widgets.append(w);
    for (const QWidget *w : widgets)
        for (const QString &text : {w->accessibleName(), w->accessibleDescription(), w->toolTip()})
            if (HasCyrillic(text) && !RussianByDesign(w, text))
                found << QStringLiteral("%1 (%2): %3")
                             .arg(w->objectName(), QString::fromLatin1(w->metaObject()->className()), text);
    found.removeDuplicates();
    for (const QString &line : std::as_const(found))
        qWarning("%s", qPrintable(line));
    return found;
}

// Every text a widget shows or tells a screen reader, keyed by its place in
// the window: two windows built alike give the same keys.
QStringList WidgetTexts(const QWidget *root)
{
    QStringList out;
    QList<const QWidget *> widgets{root};
    for (const QWidget *w : root->findChildren<QWidget *>())
        widgets.append(w);
    for (const QWidget *w : widgets) {
        // The menu bar's overflow menu holds whichever titles do not fit: a
        // matter of their length, not of their language.
        if (qobject_cast<const QMenu *>(w) && qobject_cast<const QMenuBar *>(w->parentWidget()) &&
            w->objectName().isEmpty())
            continue;
        QString key;
        for (const QObject *o = w; o && o != root; o = o->parent())
            key.prepend(QLatin1Char('/') + (o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className())
                                                                     : o->objectName()));
        QStringList texts{w->accessibleName(), w->accessibleDescription(), w->toolTip(), w->statusTip(),
                          w->windowTitle()};
        if (const auto *label = qobject_cast<const QLabel *>(w))
            texts << label->text();
        if (const auto *button = qobject_cast<const QAbstractButton *>(w))
            texts << button->text();
        if (const auto *group = qobject_cast<const QGroupBox *>(w))
            texts << group->title();
        if (const auto *edit = qobject_cast<const QLineEdit *>(w))
            texts << edit->placeholderText();
        if (const auto *edit = qobject_cast<const QTextEdit *>(w))
            texts << edit->placeholderText();
        if (const auto *edit = qobject_cast<const QPlainTextEdit *>(w))
            texts << edit->placeholderText();
        if (const auto *box = qobject_cast<const QComboBox *>(w))
            for (int i = 0; i < box->count(); ++i)
                texts << box->itemText(i);
        if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(w))
            texts << spin->specialValueText();
        if (const auto *spin = qobject_cast<const QSpinBox *>(w))
            texts << spin->prefix() << spin->suffix();
        for (const QAction *a : w->actions())
            texts << a->text() << a->toolTip();
        texts.removeAll(QString());
        if (!texts.isEmpty())
            out << key + QStringLiteral(": ") + texts.join(QStringLiteral(" | "));
    }
    return out;
}

void BuildEveryPanel(TSkarvelForm *form)
{
    if (!(form->Panel4->isWidgetType() && form->Panel5->isWidgetType() && form->Panel6->isWidgetType() &&
          form->Panel10->isWidgetType()))
        qWarning("a panel was not built");
}

// A window on the same small week in the given language, every panel built
// unless asked otherwise.
std::unique_ptr<TWindowRig> OpenBuiltWindow(const QString &lang, bool buildPanels = true)
{
    auto rig = std::make_unique<TWindowRig>(QDateTime(QDate(2004, 1, 7), QTime(12, 0)));
    WriteSetting(QStringLiteral("Main"), QStringLiteral("Lang"), lang);
    rig->Store().Markers().Week(QStringLiteral("05.01.2004")).Channel(QStringLiteral("Канал 1"), QStringLiteral("k1.txt"),
                                                                       {QStringLiteral("Среда"), QStringLiteral("20:00 Фильм")});
    TSkarvelForm *form = rig->OpenForm();
    if (buildPanels)
        BuildEveryPanel(form);
    return rig;
}

} // namespace

class TestInterfaceLanguage : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        ResetSettingsFile();
        WriteSetting(QStringLiteral("Main"), QStringLiteral("Lang"), QStringLiteral("eng"));
    }

    void everyPanelSpeaksEnglish()
    {
        TWindowRig rig(QDateTime(QDate(2004, 1, 7), QTime(12, 0)));
        rig.Store().Markers().Week(QStringLiteral("05.01.2004")).Channel(QStringLiteral("Канал 1"), QStringLiteral("k1.txt"),
                                                                          {QStringLiteral("Среда"), QStringLiteral("20:00 Фильм")});
        TSkarvelForm *form = rig.OpenForm();
        QCOMPARE(TTextTable::LanguageOffset(), TTextTable::English);
        // The panels built when first reached are built here.
        QVERIFY(form->Panel4->isWidgetType() && form->Panel5->isWidgetType() && form->Panel6->isWidgetType() &&
                form->Panel10->isWidgetType());
        QCOMPARE(RussianTexts(form).size(), 0);
    }

    // Switched on the settings panel, every control of ours reads as it does in a
    // window started in that language.
    void liveSwitchReachesEveryControl_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("panelsBuiltBefore");
        QTest::newRow("Russian to English") << "rus" << "eng" << true;
        QTest::newRow("English to Russian") << "eng" << "rus" << true;
        QTest::newRow("Russian to English, panels built after") << "rus" << "eng" << false;
    }
    void liveSwitchReachesEveryControl()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, panelsBuiltBefore);
        QStringList expected;
        {
            const auto started = OpenBuiltWindow(to);
            expected = WidgetTexts(started->Form());
        }
        const auto switched = OpenBuiltWindow(from, panelsBuiltBefore);
        TSkarvelForm *form = switched->Form();
        (to == QLatin1String("eng") ? form->Panel4->RadioButton2 : form->Panel4->RadioButton1)->click();
        BuildEveryPanel(form);
        const QStringList got = WidgetTexts(form);
        QStringList differing;
        for (const QString &line : got)
            if (!expected.contains(line))
                differing << line;
        for (const QString &line : std::as_const(differing))
            qWarning("kept: %s", qPrintable(line));
        for (const QString &line : std::as_const(expected))
            if (!got.contains(line))
                qWarning("wanted: %s", qPrintable(line));
        QCOMPARE(differing.size(), 0);
        QCOMPARE(got.size(), expected.size());
    }

    void dialogsSpeakEnglish()
    {
        TTempProgramDir dir;
        TTextTable::SetLanguageOffset(TTextTable::English);
        TAboutBox about(LinksFile::TWebAddresses{});
        TForm7 weeks;
        TForm3 exportDialog({QStringLiteral("Канал 1")}, QStringLiteral("05012004"));
        QStringList found;
        for (const QWidget *w : std::initializer_list<const QWidget *>{&about, &weeks, &exportDialog})
            found << RussianTexts(w);
        QCOMPARE(found.size(), 0);
    }
};

QTEST_MAIN(TestInterfaceLanguage)
#include "test_interfacelanguage.moc"
