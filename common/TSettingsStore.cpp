#include "common/TSettingsStore.h"

#include "common/Messages.h"

namespace {
std::unique_ptr<QSettings> openSettings()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("Plinvast"), QStringLiteral("skarvel"));
}
} // namespace

TSettingsStore::TSettingsStore() : settings_(openSettings())
{
}

TSettingsStore::~TSettingsStore()
{
    settings_->sync();
}

QString TSettingsStore::key(const QString &section, const QString &name)
{
    return section + QLatin1Char('/') + name;
}

QVariant TSettingsStore::rawText(const QString &section, const QString &name) const
{
    const QVariant v = settings_->value(key(section, name));
    // A hand-edited value with unquoted commas comes back from the INI file as a list.
    if (v.userType() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(','));
    return v.isValid() ? QVariant(v.toString()) : QVariant();
}

QString TSettingsStore::ReadText(const QString &section, const QString &name, const QString &def) const
{
    const QVariant v = rawText(section, name);
    return v.isValid() ? v.toString() : def;
}

int TSettingsStore::ParseInteger(const QString &text, int def, bool *okOut)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    if (okOut)
        *okOut = ok;
    return ok ? v : def;
}

bool TSettingsStore::ParseFlag(const QString &text, bool def)
{
    bool ok = false;
    const int v = ParseInteger(text, 0, &ok);
    return ok ? v != 0 : def;
}

int TSettingsStore::ReadInteger(const QString &section, const QString &name, int def) const
{
    const QVariant v = rawText(section, name);
    return v.isValid() ? ParseInteger(v.toString(), def) : def;
}

bool TSettingsStore::ReadFlag(const QString &section, const QString &name, bool def) const
{
    const QVariant v = rawText(section, name);
    return v.isValid() ? ParseFlag(v.toString(), def) : def;
}

bool TSettingsStore::Contains(const QString &section, const QString &name) const
{
    return settings_->contains(key(section, name));
}

bool TSettingsStore::WriteText(const QString &section, const QString &name, const QString &value)
{
    if (failed_) {
        // QSettings keeps reporting a failure once it had one; a fresh object
        // lets this write succeed when the cause has gone.
        settings_.reset();
        settings_ = openSettings();
        failed_ = false;
    }
    settings_->setValue(key(section, name), value);
    settings_->sync();
    if (settings_->status() != QSettings::NoError) {
        lastError_ = Messages::Say("Cannot write the setting %1\\%2 to \"%3\".",
                                   "Не удается записать параметр %1\\%2 в \"%3\".")
                         .arg(section, name, settings_->fileName());
        failed_ = true;
        return false;
    }
    lastError_.clear();
    return true;
}

bool TSettingsStore::WriteInteger(const QString &section, const QString &name, int value)
{
    return WriteText(section, name, QString::number(value));
}

bool TSettingsStore::WriteFlag(const QString &section, const QString &name, bool value)
{
    return WriteText(section, name, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TSettingsStore::Sync()
{
    settings_->sync();
}

QString TSettingsStore::FileName() const
{
    return settings_->fileName();
}
