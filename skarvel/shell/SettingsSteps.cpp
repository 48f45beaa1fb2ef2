// Start-up and shutdown steps of the settings store, the listing font and the
// proxy group of the settings panel.
#include "common/TSettingsStore.h"
#include "common/TextFile.h"
#include "skarvel/shell/FlatButton.h"
#include "skarvel/shell/TDialogs.h"
#include "skarvel/shell/TSecretStore.h"
#include "skarvel/shell/TSkarvelForm.h"
#include "skarvel/shell/TTextTable.h"

#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Section names of the settings store. The same key names are read at start-up and written at
// save, so a rename must change both.
const QString mainSection = QStringLiteral("Main");
const QString proxySection = QStringLiteral("Proxy");
const QString fontSection = QStringLiteral("Font");
// Face used when the stored name is missing or blank.
const QString defaultFontName = QStringLiteral("MS Sans Serif");
constexpr int defaultFontSize = 8;
// Stored sizes outside 1 to 400 points read as defaultFontSize.
constexpr int largestFontSize = 400;

// Colours are stored as the Windows colour value 0x00BBGGRR; anything else
// (a system colour, a stray number) reads as the default black.
QColor colorOfRef(int ref)
{
    if (ref < 0 || ref > 0xFFFFFF)
        return QColor(Qt::black);
    // Red is the low byte: 0x000080FF gives red 255, green 128, blue 0.
    return QColor(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF);
}

int refOfColor(const QColor &c)
{
    // The inverse of colorOfRef; alpha is dropped, so a translucent colour comes back opaque.
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

// Texts this program added to the table's: shown in the language in force.
QString inLanguage(const char *english, const char *russian)
{
    // Any offset other than the Russian one shows the English text.
    return QString::fromUtf8(TTextTable::LanguageOffset() == TTextTable::Russian ? russian : english);
}

QToolButton *makeButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = MakeFlatButton(parent, QLatin1String(name), caption, TFlatKind::Push);
    return b;
}

} // namespace

void TSkarvelForm::OpenSettingsStore()
{
    // Every later step dereferences settings_, so this must run first. Any stored language other
    // than "rus" sets English.
    settings_ = std::make_unique<TSettingsStore>();
    // Messages of the next steps (the password store) already speak the
    // stored language; the language step proper still runs in its place.
    TTextTable::SetLanguageOffset(settings_->ReadText(QStringLiteral("Main"), QStringLiteral("Lang")) ==
                                          QLatin1String("rus")
                                      ? TTextTable::Russian
                                      : TTextTable::English);
}

void TSkarvelForm::FirstRunOrRestore()
{
    TSettingsStore &s = *settings_;
    // With "save" off nothing was put in the secret store; otherwise it is
    // asked only when the password is needed.
    proxyPasswordKnown_ = !s.ReadFlag(proxySection, QStringLiteral("save"), false);
    // Known and empty makes ForgetProxyPassword skip the secret store; a later ReadProxyPassword
    // replaces both values.
    storedProxyPassword_.clear();

    // A missing week list or news file marks a first run, which writes fresh defaults over the
    // proxy settings.
    const bool firstRun = !QFile::exists(QLatin1String(WeekStore::WeekListFile)) ||
                          !QFile::exists(QStringLiteral("ag_news.dat"));
    if (!firstRun) {
        // Only a proxy that was switched on refills the fields; otherwise the group keeps its
        // built state, unticked with disabled fields.
        if (s.ReadFlag(proxySection, QStringLiteral("proxy"), false))
            RestoreProxyFields();
        return;
    }
    QString error;
    // The && stops at the first failure: if the week list cannot be created, ag_news.dat is not
    // tried and no default is written.
    if (!TextFile::CreateEmptyIfMissing(QLatin1String(WeekStore::WeekListFile), &error) ||
        !TextFile::CreateEmptyIfMissing(QStringLiteral("ag_news.dat"), &error)) {
        ReportError(error);
        return;
    }
    // Writes stop at the first failed one, and those already made stay in the store. The first-run
    // language comes from the system language through TTextTable::FirstRunLanguage.
    const bool ok =
        s.WriteText(mainSection, QStringLiteral("Lang"), TTextTable::FirstRunLanguage(QLocale::system().language())) &&
        s.WriteFlag(proxySection, QStringLiteral("proxy"), false) &&
        s.WriteText(proxySection, QStringLiteral("host"), QString()) &&
        s.WriteInteger(proxySection, QStringLiteral("port"), 0) &&
        s.WriteFlag(proxySection, QStringLiteral("avt"), false) &&
        s.WriteText(proxySection, QStringLiteral("login"), QString()) &&
        s.WriteText(proxySection, QStringLiteral("pasw"), QString()) &&
        s.WriteFlag(proxySection, QStringLiteral("save"), false) &&
        s.WriteText(mainSection, QStringLiteral("lastdate"), QString());
    if (!ok) {
        ReportError(s.LastError());
        return;
    }
    // The proxy settings start afresh, so a password kept from before goes too.
    if (!proxyPasswordKnown_)
        ForgetProxyPassword();
    // A first run ends with FlatSpeedButton13 ticked and its handler called directly.
    FlatSpeedButton13->setChecked(true);
    FlatSpeedButton13Click();
}

void TSkarvelForm::RestoreProxyFields()
{
    const TSettingsStore &s = *settings_;
    // CheckBox1's toggled connection also runs CheckBox1Click when the tick changes; the explicit
    // call only sets the same enabled states again.
    CheckBox1->setChecked(true);
    CheckBox1Click();
    Edit1->setText(s.ReadText(proxySection, QStringLiteral("host")));
    // A missing port reads as 0 and shows "0".
    Edit2->setText(QString::number(s.ReadInteger(proxySection, QStringLiteral("port"), 0)));
    // Login and password come back only when avt and save are both set; SaveProxyValues writes
    // both from the same value.
    if (s.ReadFlag(proxySection, QStringLiteral("avt"), false) && s.ReadFlag(proxySection, QStringLiteral("save"), false)) {
        CheckBox2->setChecked(true);
        CheckBox2Click();
        CheckBox3->setChecked(true);
        Edit3->setText(s.ReadText(proxySection, QStringLiteral("login")));
        // May show the no-store message when the desktop's secret store does not answer.
        Edit4->setText(ReadProxyPassword());
    }
}

// ---------------------------------------------------------------------------
// The proxy password lives in the desktop's secret store; "pasw" in the
// settings file stays empty.

QString TSkarvelForm::ReadProxyPassword()
{
    // A password an older version left in the settings file is used once and
    // moves into the secret store at the next save.
    const QString legacy = settings_->ReadText(proxySection, QStringLiteral("pasw"));
    QString secret, why;
    // Each result sets proxyPasswordKnown_, which KeepProxyPassword and ForgetProxyPassword use to
    // tell an empty field from an unknown password.
    switch (TSecretStore::Read(TSecretStore::ProxyPasswordKey(), &secret, &why)) {
    case TSecretStore::Result::Ok:
        proxyPasswordKnown_ = true;
        // The stored value is remembered, so saving the same password later writes nothing.
        storedProxyPassword_ = secret;
        return secret;
    case TSecretStore::Result::NotFound:
        proxyPasswordKnown_ = true;
        // The store answered but holds nothing, so storedProxyPassword_ stays empty. A non-empty
        // legacy password then differs from it, and the next KeepProxyPassword writes it into the
        // store.
        storedProxyPassword_.clear();
        return legacy;
    case TSecretStore::Result::NoStore:
        // No store: falls through to mark the password unknown and report it once.
        break;
    }
    proxyPasswordKnown_ = false;
    ReportNoSecretStore(why);
    return legacy;
}

void TSkarvelForm::KeepProxyPassword(const QString &password)
{
    // An empty field after a start-up read that got no answer means "unknown",
    // not "forget": the stored password stays until the user changes it.
    if (password.isEmpty() && !proxyPasswordKnown_)
        return;
    // Known and empty: the user cleared the field, so the stored secret is removed.
    if (password.isEmpty()) {
        ForgetProxyPassword();
        return;
    }
    // For example, a password "x" read at start and saved unchanged is not written again.
    if (proxyPasswordKnown_ && storedProxyPassword_ == password)
        return;
    QString why;
    // Only Ok records the password as stored; any other result marks it unknown.
    if (TSecretStore::Write(TSecretStore::ProxyPasswordKey(), password, &why) == TSecretStore::Result::Ok) {
        proxyPasswordKnown_ = true;
        storedProxyPassword_ = password;
        return;
    }
    // The field keeps the password for this run; nothing else does.
    proxyPasswordKnown_ = false;
    ReportNoSecretStore(why);
}

void TSkarvelForm::ForgetProxyPassword()
{
    // Known and empty means nothing is stored, so the store is not called at all.
    if (proxyPasswordKnown_ && storedProxyPassword_.isEmpty())
        return;
    // Without a store nothing could have been kept in it this run: nothing to tell.
    if (TSecretStore::Remove(TSecretStore::ProxyPasswordKey()) == TSecretStore::Result::Ok) {
        // Only Ok changes the state; after any other result, the next call tries the removal
        // again.
        proxyPasswordKnown_ = true;
        storedProxyPassword_.clear();
    }
}

void TSkarvelForm::ReportNoSecretStore(const QString &why)
{
    // One message per run, however many reads and writes find no store.
    if (proxyNoStoreReported_)
        return;
    proxyNoStoreReported_ = true;
    QString text = inLanguage(
        "No password store of the desktop answers, so the proxy password cannot be saved. "
        "It is kept until the program is closed.",
        "Хранилище паролей рабочего стола не отвечает, поэтому пароль прокси сохранить нельзя. "
        "Он будет использоваться до закрытия программы.");
    // The store's own reason, when it gives one, follows after a blank line.
    if (!why.isEmpty())
        text += QStringLiteral("\n\n") + why;
    TDialogs::Message(this, text);
}

// ---------------------------------------------------------------------------
// Proxy group

QWidget *TSkarvelForm::BuildProxyGroup(QWidget *panel)
{
    // A plain container holds the group and the button row, so the settings panel adds them as one
    // item.
    auto *box = new QWidget(panel);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);

    GroupBox1 = new QGroupBox(QStringLiteral("Параметры прокси"), box);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *grid = new QGridLayout(GroupBox1);
    // Both lambdas parent their controls to GroupBox1 through this, so they may only be called
    // after GroupBox1 is created.
    auto makeCheck = [this](const char *name, const char *caption) {
        auto *c = new QCheckBox(QString::fromUtf8(caption), GroupBox1);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    auto makeEdit = [this](const char *name, const char *labelName, const char *caption, QLabel **label) {
        auto *e = new QLineEdit(GroupBox1);
        e->setObjectName(QLatin1String(name));
        // Every edit starts disabled; CheckBox1Click and CheckBox2Click enable them according to
        // the ticks.
        e->setEnabled(false);
        *label = new QLabel(QString::fromUtf8(caption), GroupBox1);
        (*label)->setObjectName(QLatin1String(labelName));
        (*label)->setBuddy(e);
        return e;
    };
    CheckBox1 = makeCheck("CheckBox1", "Использовать прокси сервер");
    Edit1 = makeEdit("Edit1", "Label4", "адрес", &Label4);
    Edit2 = makeEdit("Edit2", "Label5", "порт", &Label5);
    // Typing is limited to 0 to 65535, but an empty field still passes the validator;
    // SaveProxyValues rejects it.
    Edit2->setValidator(new QIntValidator(0, 65535, Edit2));
    Edit2->setMaxLength(5);
    CheckBox2 = makeCheck("CheckBox2", "Прокси требует пароль");
    CheckBox2->setEnabled(false);
    Edit3 = makeEdit("Edit3", "Label6", "логин", &Label6);
    Edit4 = makeEdit("Edit4", "Label7", "пароль", &Label7);
    Edit4->setEchoMode(QLineEdit::Password);
    // The hints ask on-screen keyboards to hide the text and not to predict or learn it.
    Edit4->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    CheckBox3 = makeCheck("CheckBox3", "Сохранить пароль");
    // Starts ticked, so enabling a login keeps the password by default; it stays disabled until
    // CheckBox2 is ticked.
    CheckBox3->setChecked(true);
    CheckBox3->setEnabled(false);

    // Ticks span both columns; labels sit in column 0 and edits in column 1, which takes the spare
    // width.
    grid->addWidget(CheckBox1, 0, 0, 1, 2);
    grid->addWidget(Label4, 1, 0);
    grid->addWidget(Edit1, 1, 1);
    grid->addWidget(Label5, 2, 0);
    grid->addWidget(Edit2, 2, 1);
    grid->addWidget(CheckBox2, 3, 0, 1, 2);
    grid->addWidget(Label6, 4, 0);
    grid->addWidget(Edit3, 4, 1);
    grid->addWidget(Label7, 5, 0);
    grid->addWidget(Edit4, 5, 1);
    grid->addWidget(CheckBox3, 6, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    column->addWidget(GroupBox1);

    auto *buttons = new QHBoxLayout;
    FlatSpeedButton28 = makeButton(box, "FlatSpeedButton28", QStringLiteral("Шрифт"));
    FlatSpeedButton24 = makeButton(box, "FlatSpeedButton24", QStringLiteral("Сохранить изменения настроек"));
    buttons->addWidget(FlatSpeedButton28);
    buttons->addWidget(FlatSpeedButton24);
    buttons->addStretch(1);
    column->addLayout(buttons);

    // Toggled, not clicked: the enabling rules also follow a tick set by the program.
    connect(CheckBox1, &QCheckBox::toggled, this, &TSkarvelForm::CheckBox1Click);
    connect(CheckBox2, &QCheckBox::toggled, this, &TSkarvelForm::CheckBox2Click);
    connect(FlatSpeedButton24, &QToolButton::clicked, this, &TSkarvelForm::FlatSpeedButton24Click);
    connect(FlatSpeedButton28, &QToolButton::clicked, this, &TSkarvelForm::FlatSpeedButton28Click);
    return box;
}

void TSkarvelForm::CheckBox1Click()
{
    // CheckBox2 is enabled first so that login reads its new state. Its tick survives while it is
    // disabled, so turning the proxy back on restores the login fields as they were.
    const bool on = CheckBox1->isChecked();
    Edit1->setEnabled(on);
    Edit2->setEnabled(on);
    CheckBox2->setEnabled(on);
    const bool login = CheckBox2->isEnabled() && CheckBox2->isChecked();
    Edit3->setEnabled(login);
    Edit4->setEnabled(login);
    CheckBox3->setEnabled(login);
}

void TSkarvelForm::CheckBox2Click()
{
    // Looks only at CheckBox2. It is reached when CheckBox2 toggles, which the user can do only
    // while the proxy is on.
    const bool on = CheckBox2->isChecked();
    Edit3->setEnabled(on);
    Edit4->setEnabled(on);
    CheckBox3->setEnabled(on);
}

// ---------------------------------------------------------------------------
// Saving

bool TSkarvelForm::SaveLanguage()
{
    if (settings_->WriteText(mainSection, QStringLiteral("Lang"),
                             RadioButton1->isChecked() ? QStringLiteral("rus") : QStringLiteral("eng")))
        return true;
    ReportError(settings_->LastError());
    return false;
}

bool TSkarvelForm::SaveProxyValues()
{
    TSettingsStore &s = *settings_;
    bool ok = false;
    // Stays false when the proxy is off, so the secret is forgotten below.
    bool keepPassword = false;
    if (CheckBox1->isChecked()) {
        bool portOk = false;
        // Spaces around the digits are accepted: " 8080 " gives 8080, while an empty field fails
        // the conversion.
        const int port = Edit2->text().trimmed().toInt(&portOk);
        // Nothing is written when the port is bad, so the stored proxy settings stay whole.
        if (!portOk || port < 0 || port > 65535) {
            ReportError(inLanguage("The proxy port must be a whole number from 0 to 65535. "
                                   "The proxy settings were not saved.",
                                   "Порт прокси должен быть целым числом от 0 до 65535. "
                                   "Параметры прокси не сохранены."));
            return false;
        }
        // The login and password are kept only when the proxy needs one and saving is ticked.
        keepPassword = CheckBox2->isChecked() && CheckBox3->isChecked();
        // "pasw" is always written empty; the password itself goes to the secret store below.
        ok = s.WriteFlag(proxySection, QStringLiteral("proxy"), true) &&
             s.WriteText(proxySection, QStringLiteral("host"), Edit1->text()) &&
             s.WriteInteger(proxySection, QStringLiteral("port"), port) &&
             s.WriteFlag(proxySection, QStringLiteral("avt"), keepPassword) &&
             s.WriteText(proxySection, QStringLiteral("login"), keepPassword ? Edit3->text() : QString()) &&
             s.WriteText(proxySection, QStringLiteral("pasw"), QString()) &&
             s.WriteFlag(proxySection, QStringLiteral("save"), keepPassword);
    } else {
        // A proxy turned off clears every proxy key.
        ok = s.WriteFlag(proxySection, QStringLiteral("proxy"), false) &&
             s.WriteText(proxySection, QStringLiteral("host"), QString()) &&
             s.WriteInteger(proxySection, QStringLiteral("port"), 0) &&
             s.WriteFlag(proxySection, QStringLiteral("avt"), false) &&
             s.WriteText(proxySection, QStringLiteral("login"), QString()) &&
             s.WriteText(proxySection, QStringLiteral("pasw"), QString()) &&
             s.WriteFlag(proxySection, QStringLiteral("save"), false);
    }
    if (!ok) {
        ReportError(s.LastError());
        return false;
    }
    // The secret store is touched only after every settings write has succeeded.
    if (keepPassword)
        KeepProxyPassword(Edit4->text());
    else
        ForgetProxyPassword();
    return true;
}

bool TSkarvelForm::SaveSettings()
{
    // The proxy is not saved when the language write fails.
    return SaveLanguage() && SaveProxyValues();
}

void TSkarvelForm::FlatSpeedButton24Click()
{
    // SaveListingsUrl runs only when SaveSettings and Settings both return true.
    if (SaveSettings() && Settings())
        SaveListingsUrl();
}

void TSkarvelForm::SaveAtClose()
{
    // At close the font is saved too, between language and proxy; each step runs only after the
    // one before it succeeded.
    if (SaveLanguage() && SaveListingFont())
        SaveProxyValues();
}

void TSkarvelForm::BuildLinksMenu()
{
}

// ---------------------------------------------------------------------------
// Listing font

void TSkarvelForm::ApplyListingFont()
{
    const TSettingsStore &s = *settings_;
    // A missing colour reads 0, which is black.
    FontDialog1Color = colorOfRef(s.ReadInteger(fontSection, QStringLiteral("Color"), 0));
    QString name = s.ReadText(fontSection, QStringLiteral("Name"), defaultFontName).trimmed();
    if (name.isEmpty())
        name = defaultFontName;
    // For example, a stored 0 or 500 becomes 8.
    int size = s.ReadInteger(fontSection, QStringLiteral("Size"), defaultFontSize);
    if (size < 1 || size > largestFontSize)
        size = defaultFontSize;
    // Face and size come from the store; style stays as the chooser left it.
    FontDialog1Font.setFamily(name);
    FontDialog1Font.setPointSize(size);

    // The sixteen views RichEdit2 to RichEdit17 get the font; any that is not built is skipped.
    for (int n = 2; n <= 17; ++n) {
        auto *view = findChild<QWidget *>(QStringLiteral("RichEdit%1").arg(n));
        if (!view)
            continue;
        view->setFont(FontDialog1Font);
        QPalette palette = view->palette();
        // Only the Text role changes; the background and the other roles stay as the style gives
        // them.
        palette.setColor(QPalette::Text, FontDialog1Color);
        view->setPalette(palette);
    }
}

bool TSkarvelForm::SaveListingFont()
{
    TSettingsStore &s = *settings_;
    // pointSize is -1 for a font set in pixels. pointSizeF is then -1 too and rounds to -1, so the
    // stored size becomes 8.
    int size = FontDialog1Font.pointSize();
    if (size < 1)
        size = qRound(FontDialog1Font.pointSizeF());
    if (size < 1)
        size = defaultFontSize;
    // Writes stop at the first failure; earlier ones stay.
    const bool ok = s.WriteInteger(fontSection, QStringLiteral("Color"), refOfColor(FontDialog1Color)) &&
                    s.WriteText(fontSection, QStringLiteral("Name"), FontDialog1Font.family()) &&
                    s.WriteInteger(fontSection, QStringLiteral("Size"), size);
    if (!ok)
        ReportError(s.LastError());
    return ok;
}

void TSkarvelForm::FlatSpeedButton28Click()
{
    // Works on a copy, so a cancelled chooser leaves FontDialog1Font unchanged.
    QFont font = FontDialog1Font;
    if (!TDialogs::ChooseFont(this, &font))
        return;
    FontDialog1Font = font;
    // Applying reads face, size and colour back from the store, so the views show what was
    // written. On a failed save, FontDialog1Font keeps the choice but the views do not change.
    if (SaveListingFont())
        ApplyListingFont();
}
