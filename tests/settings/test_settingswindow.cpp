/*
 * Tests on the real window for the interface language, the listing views' font and colour, and the
 * form storage that keeps the window's placement and controls' values in the fm section. init
 * gives each test a fresh program directory and settings file and fixes the program's clock so day
 * names are stable; cleanup checks that queued dialog answers were used and unsets the clock.
 * makeForm builds the window and registers three extra controls with its form storage, so a test
 * can write their values under fm and see them restored, or change them and see them saved at
 * close. Settings are written before a window is made and read back after it is gone.
 */
#include "common/TSettingsStore.h"
#include "common/TClock.h"
#include "skarvel/widgets/TDialogs.h"
#include "tests/support/WindowPanels.h"
#include "common/TTextTable.h"
#include "tests/support/TStoreBuilder.h"
#include "tests/support/TWindowRig.h"

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QApplication>
#include <QWheelEvent>
#include <QtTest>
#include <memory>


// The language switch, the listing font and the form storage on the real
// window, each test in its own program directory with a fresh settings file.
// The settings panel's own tests are in test_settingspanel.cpp.
class TestSettingsWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void startupLanguage_data();
    void startupLanguage();
    void languageSwitchIsImmediateAndKeptAtClose();
    void viewsHaveAccessibleNames();
    void defaultListingFont();
    void chosenFontReachesViewsAndStore();
    void cancelledFontChangesNothing();
    void formStorageRoundTrip();
    void formStorageKeepsMaximized();
    void laterPanelKeepsItsValues();
    void formStorageRestore_data();
    void formStorageRestore();
    void unshownWindowKeepsStoredPlacement();
    void settingsFileAfterARun();
    void wheelChangesOnlyTheFocusedControl();
    void settingsPageFitsTheDesignSize_data();
    void settingsPageFitsTheDesignSize();

private:
    // A window as the program makes it, with a number box and a check box
    // kept in the form storage as later panels keep theirs.
    std::unique_ptr<TSkarvelForm> makeForm();
    // Set by each makeForm and owned by the window it returns; dangling once that window is
    // destroyed.
    QSpinBox *spin_ = nullptr;
    QDoubleSpinBox *doubleSpin_ = nullptr;
    QCheckBox *check_ = nullptr;
    std::unique_ptr<TTempProgramDir> dir_;
    // The fixed clock init installs as the program's clock.
    std::unique_ptr<TFixedClock> clock_;
};

void TestSettingsWindow::initTestCase()
{
    TDialogs::SetRecordOnly(true);
}

void TestSettingsWindow::init()
{
    dir_ = std::make_unique<TTempProgramDir>();
    ResetSettingsFile();
    TDialogs::ClearShown();
    // A Monday.
    clock_ = std::make_unique<TFixedClock>(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    // Day names and the date label now come from this fixed time.
    TClock::SetInstance(clock_.get());
}

void TestSettingsWindow::cleanup()
{
    ExpectDialogAnswersUsed();
    // Unset before the clock is replaced or destroyed, so nothing reads a deleted clock.
    TClock::SetInstance(nullptr);
    // A directory standing where the settings file belongs is removed so it cannot spoil the next
    // test.
    const QString path = TSettingsStore().FileName();
    if (QFileInfo(path).isDir())
        QDir(path).removeRecursively();
    dir_.reset();
}

std::unique_ptr<TSkarvelForm> TestSettingsWindow::makeForm()
{
    auto form = std::make_unique<TSkarvelForm>();
    // Range 1 to 10, start 3: the restore rows rely on these, a bad stored value leaving 3 and 99
    // being held at 10.
    spin_ = new QSpinBox(form->Panel5);
    spin_->setObjectName(QStringLiteral("TestSpinEdit"));
    spin_->setRange(1, 10);
    spin_->setValue(3);
    doubleSpin_ = new QDoubleSpinBox(form->Panel5);
    doubleSpin_->setObjectName(QStringLiteral("TestFloatEdit"));
    doubleSpin_->setValue(1.0);
    check_ = new QCheckBox(form->Panel2);
    check_->setObjectName(QStringLiteral("TestCheckBox"));
    // Kept under fm as TestSpinEdit_Value, TestFloatEdit_Value and TestCheckBox_Checked, the names
    // the tests read.
    form->FormStorage1().StoreProperty(spin_, "value");
    form->FormStorage1().StoreProperty(doubleSpin_, "value");
    form->FormStorage1().StoreProperty(check_, "checked");
    return form;
}

void TestSettingsWindow::startupLanguage_data()
{
    QTest::addColumn<QString>("lang"); // null: no value stored
    QTest::addColumn<bool>("russian");
    // Only the exact lowercase "rus" selects Russian; "RUS", another code or no value at all start
    // in English.
    QTest::newRow("rus") << "rus" << true;
    QTest::newRow("RUS") << "RUS" << false;
    QTest::newRow("eng") << "eng" << false;
    QTest::newRow("other text") << "ukr" << false;
    QTest::newRow("missing") << QString() << false;
}

void TestSettingsWindow::startupLanguage()
{
    QFETCH(QString, lang);
    QFETCH(bool, russian);
    TStoreBuilder(*dir_).Markers();
    if (!lang.isNull())
        WriteSetting(QStringLiteral("Main"), QStringLiteral("Lang"), lang);
    auto form = makeForm();
    QCOMPARE(form->Panel4->RadioButton1->isChecked(), russian);
    QCOMPARE(form->Panel4->RadioButton2->isChecked(), !russian);
    // The window and the text table share one offset: 200 in Russian, 0 in English.
    QCOMPARE(form->LanguageOffset(), russian ? 200 : 0);
    QCOMPARE(TTextTable::LanguageOffset(), russian ? 200 : 0);
    QCOMPARE(form->FlatSpeedButton13->text(), russian ? QStringLiteral("Настройки") : QStringLiteral("Options"));
    // Label2 shows the fixed clock's day name in the chosen language.
    QCOMPARE(form->Label2->text(), russian ? QStringLiteral("Понедельник") : QStringLiteral("Monday"));
}

void TestSettingsWindow::languageSwitchIsImmediateAndKeptAtClose()
{
    TStoreBuilder(*dir_).Markers();
    WriteSetting(QStringLiteral("Main"), QStringLiteral("Lang"), QStringLiteral("rus"));
    {
        auto form = makeForm();
        form->show();
        // With Russian stored, the texts start in Russian.
        QCOMPARE(form->FlatSpeedButton11->text(), QStringLiteral("Просмотр телепрограмм"));
        QCOMPARE(form->Panel4->ProxyGroup->GroupBox1->title(), QStringLiteral("Параметры прокси"));

        // Choosing English applies at once, without the save button, to buttons, menus, the proxy
        // group and the day labels.
        form->Panel4->RadioButton2->click();
        QCOMPARE(form->LanguageOffset(), 0);
        QCOMPARE(form->FlatSpeedButton11->text(), QStringLiteral("View TV Programs"));
        QCOMPARE(form->FlatSpeedButton12->text(), QStringLiteral("Receive TV Programs"));
        QCOMPARE(form->Panel2->FlatSpeedButton1->text(), QStringLiteral("Mon"));
        QCOMPARE(form->Panel2->FlatSpeedButton7->text(), QStringLiteral("Sun"));
        QCOMPARE(form->Panel2->FlatSpeedButton10->text(), QStringLiteral("Next Mon"));
        QCOMPARE(form->Panel2->FlatSpeedButton31->text(), QStringLiteral("Now"));
        QCOMPARE(form->N1->title(), QStringLiteral("Useful Links"));
        QCOMPARE(form->N14->title(), QStringLiteral("Cool Links"));
        QCOMPARE(form->N6->title(), QStringLiteral("Help"));
        QCOMPARE(form->N5->text(), QStringLiteral("Exit"));
        QCOMPARE(form->Panel4->ProxyGroup->GroupBox1->title(), QStringLiteral("Proxy Setup"));
        QCOMPARE(form->Panel4->GroupBox2->title(), QStringLiteral("Language"));
        QCOMPARE(form->Panel4->ProxyGroup->Label4->text(), QStringLiteral("Host"));
        QCOMPARE(form->Panel4->ProxyGroup->CheckBox3->text(), QStringLiteral("Save The Password"));
        QCOMPARE(form->Panel4->FlatSpeedButton24->text(), QStringLiteral("Save Custom Changes"));
        QCOMPARE(form->Panel4->FlatSpeedButton28->text(), QStringLiteral("Font"));
        QCOMPARE(form->Panel4->RadioButton1->text(), QStringLiteral("Russian"));
        QCOMPARE(form->Label1->text(), QStringLiteral("Now:"));
        QCOMPARE(form->Label2->text(), QStringLiteral("Monday"));
        QVERIFY(form->Label3->text().contains(QStringLiteral("2026")));
        // Not in the table: stays in its design text.
        QCOMPARE(form->FlatSpeedButton36->text(), QStringLiteral("Новости"));
        // Messages take the language in force when they are shown.
        QCOMPARE(TextOf(112), QStringLiteral("Done"));

        // The receiving and printing panels are built when first reached:
        // reached now, they come up in the language in force and follow the
        // next switch.
        QVERIFY(!form->Panel6.IsBuilt());
        // Reaching Panel6 here builds it, so its texts come up in English, the language in force.
        QToolButton *late = form->Panel6->FlatSpeedButton19;
        QLabel *lateLabel = form->Panel5->Label13;
        QCOMPARE(late->text(), QStringLiteral("Check For New TV Programs"));
        QCOMPARE(lateLabel->text(), QStringLiteral("Print margin:"));
        // Back to Russian: the late panels follow, as do the day label and messages looked up by
        // number.
        form->Panel4->RadioButton1->click();
        QCOMPARE(late->text(), QStringLiteral("Проверить наличие новой программки"));
        QCOMPARE(lateLabel->text(), QStringLiteral("Поля печати:"));
        QCOMPARE(form->Label2->text(), QStringLiteral("Понедельник"));
        QCOMPARE(TextOf(112), QStringLiteral("Сделано"));
        form->Panel4->RadioButton2->click();
        QCOMPARE(late->text(), QStringLiteral("Check For New TV Programs"));
        // Closed with the title bar, without the save button.
        form->close();
    }
    // The close through the title bar stored English although the save button was never pressed.
    QCOMPARE(ReadSetting(QStringLiteral("Main"), QStringLiteral("Lang")), QStringLiteral("eng"));
    auto again = makeForm();
    QVERIFY(again->Panel4->RadioButton2->isChecked());
    QCOMPARE(again->FlatSpeedButton11->text(), QStringLiteral("View TV Programs"));
    QCOMPARE(again->FlatSpeedButton13->text(), QStringLiteral("Options"));
}

void TestSettingsWindow::viewsHaveAccessibleNames()
{
    TStoreBuilder(*dir_).Markers();
    WriteSetting(QStringLiteral("Main"), QStringLiteral("Lang"), QStringLiteral("eng"));
    auto form = makeForm();
    // Views are named after their day; the selected views take a prefix, and RichEdit16 and
    // RichEdit17 are named after the next-Monday and Now buttons.
    QCOMPARE(form->Panel2->RichEdit2->accessibleName(), QStringLiteral("Monday"));
    QCOMPARE(form->Panel2->RichEdit8->accessibleName(), QStringLiteral("Sunday"));
    QCOMPARE(form->Panel2->RichEdit9->accessibleName(), QStringLiteral("Selected: Monday"));
    QCOMPARE(form->Panel2->RichEdit16->accessibleName(), QStringLiteral("Selected: Next Mon"));
    QCOMPARE(form->Panel2->RichEdit17->accessibleName(), QStringLiteral("Now"));
    QCOMPARE(form->Panel2->TextListBox1->accessibleName(), QStringLiteral("TV channels"));
    QCOMPARE(form->Panel4->ProxyGroup->Edit1->accessibleName(), QStringLiteral("Host"));
    QCOMPARE(form->Panel4->ProxyGroup->Edit4->accessibleName(), QStringLiteral("Password"));
    // The names follow the language switch like the captions do.
    form->Panel4->RadioButton1->click();
    QCOMPARE(form->Panel2->RichEdit2->accessibleName(), QStringLiteral("Понедельник"));
    QCOMPARE(form->Panel2->RichEdit15->accessibleName(), QStringLiteral("Отобранные: Воскресенье"));
    QCOMPARE(form->Panel2->TextListBox1->accessibleName(), QStringLiteral("Телеканалы"));
    QCOMPARE(form->Panel4->ProxyGroup->Edit2->accessibleName(), QStringLiteral("порт"));
}

namespace {
// Collects RichEdit2 to RichEdit17, 16 views; a name with no such child gives a null entry, which
// the callers' checks catch.
QList<QWidget *> listingViews(TSkarvelForm &form)
{
    QList<QWidget *> views;
    for (int n = 2; n <= 17; ++n)
        views.append(form.findChild<QWidget *>(QStringLiteral("RichEdit%1").arg(n)));
    return views;
}
} // namespace

void TestSettingsWindow::defaultListingFont()
{
    // No markers are written here, so the defaults are the first-run ones.
    auto form = makeForm(); // first run: a fresh store
    const QList<QWidget *> views = listingViews(*form);
    QCOMPARE(views.size(), 16);
    for (QWidget *v : views) {
        QVERIFY(v);
        QCOMPARE(v->font().family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(v->font().pointSize(), 8);
        // Default listing text is 8 points and black.
        QCOMPARE(v->palette().color(QPalette::Text), QColor(Qt::black));
    }
    // Other controls keep their fonts.
    QVERIFY(form->Panel2->TextListBox1->font().family() != QStringLiteral("MS Sans Serif"));
}

void TestSettingsWindow::chosenFontReachesViewsAndStore()
{
    TStoreBuilder(*dir_).Markers();
    // Stored colours are Windows colour values: 0x0000FF is red.
    WriteSetting(QStringLiteral("Font"), QStringLiteral("Color"), QStringLiteral("255"));
    auto form = makeForm();
    // The stored value 255 reads as red.
    for (QWidget *v : listingViews(*form))
        QCOMPARE(v->palette().color(QPalette::Text), QColor(255, 0, 0));

    QFont chosen(QStringLiteral("DejaVu Serif"));
    chosen.setPointSize(13);
    chosen.setBold(true);
    // The next font dialog answers OK with this font.
    TDialogs::QueueFont(true, chosen);
    form->Panel4->FlatSpeedButton28->click();
    for (QWidget *v : listingViews(*form)) {
        QCOMPARE(v->font().family(), QStringLiteral("DejaVu Serif"));
        QCOMPARE(v->font().pointSize(), 13);
        QVERIFY(v->font().bold());
        // A new font keeps the stored colour.
        QCOMPARE(v->palette().color(QPalette::Text), QColor(255, 0, 0));
    }
    // In the file before the window closes.
    const QByteArray text = SettingsFileText();
    // Name and size are written as soon as the dialog closes; the colour stays 255.
    QVERIFY2(text.contains("Name=DejaVu Serif"), text.constData());
    QVERIFY2(text.contains("Size=13"), text.constData());
    QVERIFY2(text.contains("Color=255"), text.constData());
    // Destroying the window and making another reads the font back from the file.
    form.reset();
    auto again = makeForm();
    QCOMPARE(again->Panel2->RichEdit17->font().family(), QStringLiteral("DejaVu Serif"));
    QCOMPARE(again->Panel2->RichEdit9->font().pointSize(), 13);

    // The colour has its chooser beside the font's, kept in Font\Color.
    QCOMPARE(again->Panel4->ColorButton->parentWidget(), again->Panel4->FlatSpeedButton28->parentWidget());
    // By the same byte order, blue 0,0,255 is stored as 0xFF0000, which is 16711680.
    TDialogs::QueueColor(true, QColor(0, 0, 255));
    again->Panel4->ColorButton->click();
    for (QWidget *v : listingViews(*again))
        QCOMPARE(v->palette().color(QPalette::Text), QColor(0, 0, 255));
    QVERIFY2(SettingsFileText().contains("Color=16711680"), SettingsFileText().constData());
    // A cancelled colour dialog leaves both file and views as they were.
    TDialogs::QueueColor(false);
    again->Panel4->ColorButton->click();
    QVERIFY(SettingsFileText().contains("Color=16711680"));
    QCOMPARE(again->Panel2->RichEdit2->palette().color(QPalette::Text), QColor(0, 0, 255));
}

void TestSettingsWindow::cancelledFontChangesNothing()
{
    TStoreBuilder(*dir_).Markers();
    auto form = makeForm();
    const QByteArray before = SettingsFileText();
    TDialogs::QueueFont(false);
    form->Panel4->FlatSpeedButton28->click();
    // The file is byte for byte the same after a cancelled font dialog.
    QCOMPARE(SettingsFileText(), before);
    QCOMPARE(form->Panel2->RichEdit2->font().family(), QStringLiteral("MS Sans Serif"));
}

void TestSettingsWindow::formStorageRoundTrip()
{
    TStoreBuilder(*dir_).Markers();
    {
        auto form = makeForm();
        form->show();
        form->setGeometry(30, 40, 700, 450);
        spin_->setValue(7);
        doubleSpin_->setValue(2.5);
        check_->setChecked(true);
        form->close();
    }
    // Geometry 30,40 with size 700x450 is stored as left and top, then left plus width and top
    // plus height: 30,40,730,490.
    QCOMPARE(ReadSetting(QStringLiteral("fm"), QStringLiteral("NormPos")), QStringLiteral("30,40,730,490"));
    // ShowCmd 1 after a close in the normal state.
    QCOMPARE(ReadSetting(QStringLiteral("fm"), QStringLiteral("ShowCmd")), QStringLiteral("1"));
    QCOMPARE(ReadSetting(QStringLiteral("fm"), QStringLiteral("TestSpinEdit_Value")), QStringLiteral("7"));
    QCOMPARE(ReadSetting(QStringLiteral("fm"), QStringLiteral("TestFloatEdit_Value")), QStringLiteral("2.5"));
    // Check boxes are stored as the words True and False.
    QCOMPARE(ReadSetting(QStringLiteral("fm"), QStringLiteral("TestCheckBox_Checked")), QStringLiteral("True"));
    QVERIFY(ReadSetting(QStringLiteral("fm"), QStringLiteral("PixelsPerInch")).toInt() > 0);

    auto form = makeForm();
    // Before it is shown the window has its design size; the stored placement is applied at show.
    QCOMPARE(form->size(), QSize(660, 487));
    form->show();
    QCOMPARE(form->geometry(), QRect(30, 40, 700, 450));
    QVERIFY(!form->isMaximized());
    QCOMPARE(spin_->value(), 7);
    QCOMPARE(doubleSpin_->value(), 2.5);
    QVERIFY(check_->isChecked());
    // Not below the minimum size.
    QCOMPARE(form->minimumSize(), QSize(617, 418));
    check_->setChecked(false);
    form->close();
    // The second close saves the changed value again.
    QCOMPARE(ReadSetting(QStringLiteral("fm"), QStringLiteral("TestCheckBox_Checked")), QStringLiteral("False"));
}

// The printing panel is built when first reached: a run that never reaches
// it leaves its kept values as they were, and a panel reached after the window
// appeared gets them back.
void TestSettingsWindow::laterPanelKeepsItsValues()
{
    TStoreBuilder(*dir_).Markers();
    const QString columns = QStringLiteral("RxSpinEdit1_Value");
    {
        TSkarvelForm form;
        form.show();
        // Panel5 is reached, and so built, in this run; its value is saved at close.
        form.Panel5->RxSpinEdit1->setValue(5);
        form.close();
    }
    QCOMPARE(ReadSetting(QStringLiteral("fm"), columns), QStringLiteral("5"));
    {
        TSkarvelForm form;
        form.show();
        form.close();
        // A run that never reached the printing panel leaves it unbuilt, and the stored value
        // stays 5.
        QVERIFY(!form.Panel5.IsBuilt());
    }
    QCOMPARE(ReadSetting(QStringLiteral("fm"), columns), QStringLiteral("5"));
    TSkarvelForm form;
    form.show();
    // This button brings up the printing panel, built now and taking the stored 5.
    form.FlatSpeedButton14->click();
    QCOMPARE(form.PanelStack->currentWidget(), form.Panel5);
    QCOMPARE(form.Panel5->RxSpinEdit1->value(), 5);
}

void TestSettingsWindow::formStorageKeepsMaximized()
{
    TStoreBuilder(*dir_).Markers();
    {
        auto form = makeForm();
        form->show();
        // The normal geometry is set before maximizing, so it is what NormPos keeps.
        form->setGeometry(50, 60, 640, 430);
        form->setWindowState(Qt::WindowMaximized);
        QTRY_VERIFY(form->isMaximized());
        // Destroyed without close: still saved.
    }
    // ShowCmd 3 for maximized; NormPos is 50,60,690,490, from 50,60 with size 640x430.
    QCOMPARE(ReadSetting(QStringLiteral("fm"), QStringLiteral("ShowCmd")), QStringLiteral("3"));
    QCOMPARE(ReadSetting(QStringLiteral("fm"), QStringLiteral("NormPos")), QStringLiteral("50,60,690,490"));
    auto form = makeForm();
    form->show();
    QVERIFY(form->isMaximized());
    // Restored maximized, with the stored normal geometry beneath it.
    QCOMPARE(form->normalGeometry(), QRect(50, 60, 640, 430));
}

void TestSettingsWindow::formStorageRestore_data()
{
    QTest::addColumn<QString>("normPos");
    QTest::addColumn<QString>("showCmd");
    QTest::addColumn<QString>("spinValue");
    QTest::addColumn<QRect>("geometry"); // null: the design size, wherever placed
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<int>("spin");
    // 10,20,110,120 is only 100x100, so it grows to the minimum 617x418 at the stored place.
    QTest::newRow("below the minimum size") << "10,20,110,120" << "1" << "4" << QRect(10, 20, 617, 418) << false << 4;
    // ShowCmd 2 comes back as normal, and the fractional "4.4" still gives 4.
    QTest::newRow("minimised comes back normal") << "10,20,710,520" << "2" << "4.4" << QRect(10, 20, 700, 500)
                                                 << false << 4;
    // Nothing parses: the design size, and the spin box keeps its start value 3.
    QTest::newRow("malformed") << "ten,20,30" << "x" << "many" << QRect() << false << 3;
    // A zero-size rectangle gives the design size, yet ShowCmd 3 still maximizes; the empty value
    // keeps 3.
    QTest::newRow("empty rectangle") << "10,20,10,20" << "3" << "" << QRect() << true << 3;
    // The stored 700x500 size is kept while the position is moved onto a screen, so only the size
    // is checked; 99 is held at the range top 10.
    QTest::newRow("off every screen") << "-9000,-9000,-8300,-8500" << "1" << "99" << QRect(QPoint(), QSize(700, 500))
                                      << false << 10;
}

void TestSettingsWindow::formStorageRestore()
{
    QFETCH(QString, normPos);
    QFETCH(QString, showCmd);
    QFETCH(QString, spinValue);
    QFETCH(QRect, geometry);
    QFETCH(bool, maximized);
    QFETCH(int, spin);
    TStoreBuilder(*dir_).Markers();
    WriteSetting(QStringLiteral("fm"), QStringLiteral("NormPos"), normPos);
    WriteSetting(QStringLiteral("fm"), QStringLiteral("ShowCmd"), showCmd);
    WriteSetting(QStringLiteral("fm"), QStringLiteral("TestSpinEdit_Value"), spinValue);
    auto form = makeForm();
    form->show();
    QCOMPARE(form->isMaximized(), maximized);
    // A null rectangle checks the design size only, a top-left of 0,0 checks the size only, and
    // anything else the whole normal geometry.
    if (geometry.isNull())
        QCOMPARE(form->normalGeometry().size(), QSize(660, 487));
    else if (geometry.topLeft().isNull())
        QCOMPARE(form->normalGeometry().size(), geometry.size());
    else
        QCOMPARE(form->normalGeometry(), geometry);
    QCOMPARE(spin_->value(), spin);
}

void TestSettingsWindow::unshownWindowKeepsStoredPlacement()
{
    TStoreBuilder(*dir_).Markers();
    WriteSetting(QStringLiteral("fm"), QStringLiteral("NormPos"), QStringLiteral("30,40,730,490"));
    WriteSetting(QStringLiteral("fm"), QStringLiteral("TestSpinEdit_Value"), QStringLiteral("6"));
    // A window made and destroyed without being shown writes nothing over the stored placement or
    // values.
    makeForm().reset();
    QCOMPARE(ReadSetting(QStringLiteral("fm"), QStringLiteral("NormPos")), QStringLiteral("30,40,730,490"));
    QCOMPARE(ReadSetting(QStringLiteral("fm"), QStringLiteral("TestSpinEdit_Value")), QStringLiteral("6"));
}

void TestSettingsWindow::settingsFileAfterARun()
{
    {
        // No markers here: a plain run with nothing stored beforehand.
        auto form = makeForm();
        form->show();
        form->close();
    }
    // Only the program's own sections and values, every one a plain string.
    QSettings file(TSettingsStore().FileName(), QSettings::IniFormat);
    // QSettings lists groups and keys sorted, so each list must match in this order.
    QCOMPARE(file.childGroups(), (QStringList{"Font", "Main", "Proxy", "fm"}));
    file.beginGroup(QStringLiteral("Main"));
    QCOMPARE(file.childKeys(), (QStringList{"Lang", "lastdate"}));
    file.endGroup();
    file.beginGroup(QStringLiteral("Proxy"));
    // pasw is written although it is empty.
    QCOMPARE(file.childKeys(), (QStringList{"avt", "host", "login", "pasw", "port", "proxy", "save"}));
    file.endGroup();
    file.beginGroup(QStringLiteral("Font"));
    QCOMPARE(file.childKeys(), (QStringList{"Color", "Name", "Size"}));
    file.endGroup();
    file.beginGroup(QStringLiteral("fm"));
    const QStringList fmKeys = file.childKeys();
    // The placement keys and the three test controls must all be there; other keys may follow.
    for (const char *key : {"Flags", "MinMaxPos", "NormPos", "PixelsPerInch", "ShowCmd", "TestCheckBox_Checked",
                               "TestFloatEdit_Value", "TestSpinEdit_Value"})
        QVERIFY2(fmKeys.contains(key), qPrintable(key));
    // The rest are the panels' own stored properties, named Component_Property.
    static const QRegularExpression stored(QStringLiteral("^\\w+_(Value|Checked)$"));
    // Any other fm key must be a stored property or start with a capital letter.
    for (const QString &key : fmKeys)
        QVERIFY2(stored.match(key).hasMatch() || key.at(0).isUpper(), qPrintable(key));
    file.endGroup();
    const QByteArray text = SettingsFileText();
    // No QSettings type prefixes, so every value was written as plain text.
    QVERIFY2(!text.contains("@Variant") && !text.contains("@ByteArray"), text.constData());
    // The default font name is written with the line end right after it.
    QVERIFY2(text.contains("Name=MS Sans Serif\n"), text.constData());
}

QTEST_MAIN(TestSettingsWindow)
#include "test_settingswindow.moc"

// Scrolling the settings page with the wheel over a spin box or list changes
// nothing there; the focused control still takes the wheel.
void TestSettingsWindow::wheelChangesOnlyTheFocusedControl()
{
    auto form = makeForm();
    // The design size, as in settingsPageFitsTheDesignSize.
    form->resize(660, 487);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // Shows the settings page.
    form->FlatSpeedButton13->click();
    // One notch down: angle delta -120 with no pixel delta, sent straight to the widget at its
    // centre.
    auto wheel = [](QWidget *target) {
        const QPointF at(target->width() / 2.0, target->height() / 2.0);
        QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    };
    const QList<QSpinBox *> spins = form->Panel4->findChildren<QSpinBox *>();
    QVERIFY(!spins.isEmpty());
    for (QSpinBox *spin : spins) {
        // Disabled spin boxes, such as those under an unticked box, are skipped.
        if (!spin->isEnabled())
            continue;
        // One above the minimum, so a single notch down can be seen.
        spin->setValue(spin->minimum() + 1);
        form->FlatSpeedButton13->setFocus();
        // With focus elsewhere the wheel leaves the value alone.
        wheel(spin);
        QVERIFY2(spin->value() == spin->minimum() + 1, qPrintable(spin->objectName()));
        spin->setFocus();
        QVERIFY(spin->hasFocus());
        // Focused, the same notch lowers it to the minimum.
        wheel(spin);
        QVERIFY2(spin->value() == spin->minimum(), qPrintable(spin->objectName()));
    }
    // The print panel's spin boxes alike.
    QSpinBox *columns = form->Panel5->RxSpinEdit1;
    // Shows the printing panel and leaves focus on its button.
    form->FlatSpeedButton14->click();
    form->FlatSpeedButton14->setFocus();
    wheel(columns);
    // Unfocused, the printing panel's spin box keeps its value of 3.
    QCOMPARE(columns->value(), 3);
}

void TestSettingsWindow::settingsPageFitsTheDesignSize_data()
{
    QTest::addColumn<QString>("lang");
    QTest::newRow("rus") << "rus";
    QTest::newRow("eng") << "eng";
}

// At the design size the settings page scrolls down only: every group, the
// folded-out ones and the export group included, fits its width, no caption
// is cut, and Tab goes down the page as it reads.
void TestSettingsWindow::settingsPageFitsTheDesignSize()
{
    QFETCH(QString, lang);
    TStoreBuilder(*dir_).Markers();
    // An ini file with a JTV section is written before the start, so the page is laid out as it is
    // when one is present.
    dir_->Write(QStringLiteral("txt2jtv.ini"), "[JTV]\n");
    WriteSetting(QStringLiteral("Main"), QStringLiteral("Lang"), lang);
    auto form = makeForm();
    form->resize(660, 487);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // Opens the settings page; the next two buttons fold out the time-shift and alarm groups.
    form->FlatSpeedButton13->click();
    TSettingsPanel *page = form->Panel4;
    page->TimeShiftEditor->FlatSpeedButton22->click();
    page->AlarmSettings->FlatSpeedButton44->click();
    auto *scroll = page->findChild<QScrollArea *>(QStringLiteral("SettingsScroll"));
    QVERIFY(scroll);
    // The page must be taller than the view, so the scrolling layout is what gets tested.
    QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
    // No horizontal bar; on failure the message gives the width the page needs and the width it
    // has.
    QTRY_VERIFY2(!scroll->horizontalScrollBar()->isVisible(),
                 qPrintable(QStringLiteral("page needs %1, has %2, bar %3")
                                .arg(scroll->widget()->minimumSizeHint().width())
                                .arg(scroll->viewport()->width())
                                .arg(scroll->horizontalScrollBar()->maximum())));

    for (QWidget *group : {static_cast<QWidget *>(page->TimeShiftEditor->Panel9), static_cast<QWidget *>(page->GroupBox2),
                           static_cast<QWidget *>(page->ProxyGroup->GroupBox1),
                           static_cast<QWidget *>(page->ListingsUrlGroup), static_cast<QWidget *>(page->FlatSpeedButton24),
                           static_cast<QWidget *>(page->ExportGroup), static_cast<QWidget *>(page->AlarmSettings->GroupBox4)}) {
        QVERIFY2(group->isVisible(), qPrintable(group->objectName()));
        // Scrolled into view with no margin; its left and top must then lie inside the view, and
        // its right edge within the view's width.
        scroll->ensureWidgetVisible(group, 0, 0);
        const QRect shown(group->mapTo(scroll->viewport(), QPoint(0, 0)), group->size());
        QVERIFY2(shown.left() >= 0 && shown.right() < scroll->viewport()->width() && shown.top() >= 0 &&
                     shown.top() < scroll->viewport()->height(),
                 qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 in %6x%7")
                                .arg(group->objectName())
                                .arg(shown.left())
                                .arg(shown.top())
                                .arg(shown.width())
                                .arg(shown.height())
                                .arg(scroll->viewport()->width())
                                .arg(scroll->viewport()->height())));
    }

    // Every visible button, and every label without word wrap, must be at least as wide as its
    // minimum size hint, so no caption is cut.
    for (QWidget *w : page->findChildren<QWidget *>()) {
        auto *label = qobject_cast<QLabel *>(w);
        if (!w->isVisible() || !(qobject_cast<QAbstractButton *>(w) || (label && !label->wordWrap())))
            continue;
        QVERIFY2(w->width() >= w->minimumSizeHint().width(),
                 qPrintable(QStringLiteral("%1: %2 < %3").arg(w->objectName()).arg(w->width()).arg(
                     w->minimumSizeHint().width())));
    }

    // Tab order: down the lists' column, then down the option column.
    auto middle = [page](QWidget *w) { return w->mapTo(page, QPoint(0, w->height() / 2)).y(); };
    QWidget *previous = nullptr;
    // The walk follows the focus chain from ListBox2 until it comes back, stopping after 1000
    // steps so a chain that never closes still ends.
    QWidget *w = page->ListBox2;
    for (int step = 0; step < 1000 && (step == 0 || w != page->ListBox2); ++step, w = w->nextInFocusChain()) {
        // Only widgets on the page where Tab can stop are compared; a widget with a focus proxy
        // hands focus to another.
        if (!page->isAncestorOf(w) || !w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus) ||
            w->focusProxy())
            continue;
        // The first step from outside the scroll area into it starts the option column, where the
        // page may go back up.
        const bool nextColumn =
            previous && !scroll->isAncestorOf(previous) && scroll->isAncestorOf(w);
        // Otherwise each stop's middle may be at most 2 pixels above the previous one's.
        if (previous && !nextColumn)
            QVERIFY2(middle(w) + 2 >= middle(previous),
                     qPrintable(previous->objectName() + QStringLiteral(" -> ") + w->objectName()));
        previous = w;
    }
}
