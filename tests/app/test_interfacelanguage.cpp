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
#include <QLabel>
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
        QVERIFY(form->Panel5->isWidgetType() && form->Panel6->isWidgetType() && form->Panel10->isWidgetType());
        QCOMPARE(RussianTexts(form).size(), 0);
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
