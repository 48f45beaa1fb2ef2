#include "common/TSettingsStore.h"

#include "common/Messages.h"
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QThread>
#include <utility>

namespace {
std::unique_ptr<QSettings> openSettings()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("Plinvast"), QStringLiteral("skarvel"));
}

// A writer that names itself in the lock file does so in the same call that
// creates it, so a lock file that stays unreadable this long is a dead writer's.
constexpr int UnreadableLockMs = 1000;
constexpr int TidyTries = 25;
constexpr int TidyPauseMs = 100;
} // namespace

void TSettingsStore::TidyAfterDeadWriters(const QString &fileName)
{
    const QString lockPath = fileName + QStringLiteral(".lock");
    QLockFile lock(lockPath);
    // Never stale by age alone: a live writer keeps its lock however slow it is.
    // A lock whose owner process is gone is still taken over at once.
    lock.setStaleLockTime(0);
    for (int i = 0; i < TidyTries; ++i) {
        if (lock.tryLock(0)) {
            // Every writer holds the lock while its temporary file exists, so
            // the temporary files seen now belong to writes that were killed.
            const QFileInfo conf(fileName);
            static const QRegularExpression temporary(QStringLiteral("^\\.[A-Za-z0-9]{6}$"));
            const QFileInfoList entries = conf.dir().entryInfoList({conf.fileName() + QStringLiteral(".*")},
                                                                   QDir::Files | QDir::Hidden | QDir::System);
            for (const QFileInfo &entry : entries)
                if (temporary.match(entry.fileName().mid(conf.fileName().size())).hasMatch())
                    QFile::remove(entry.filePath());
            lock.unlock();
            return;
        }
        if (lock.error() != QLockFile::LockFailedError)
            return;
        qint64 pid = 0;
        QString host, application;
        const QFileInfo info(lockPath);
        if (!lock.getLockInfo(&pid, &host, &application) && info.exists() &&
            qAbs(info.lastModified().msecsTo(QDateTime::currentDateTime())) > UnreadableLockMs) {
            lock.removeStaleLockFile();
            continue;
        }
        QThread::msleep(TidyPauseMs);
    }
}

TSettingsStore::TSettingsStore() : settings_(openSettings())
{
    TidyAfterDeadWriters(settings_->fileName());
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

void TSettingsStore::prepareWrite()
{
    if (failed_) {
        // QSettings keeps reporting a failure once it had one; a fresh object
        // lets this write succeed when the cause has gone.
        settings_.reset();
        settings_ = openSettings();
        failed_ = false;
    }
    // QSettings would wait half a minute on a lock a killed writer left.
    if (QFileInfo::exists(settings_->fileName() + QStringLiteral(".lock")))
        TidyAfterDeadWriters(settings_->fileName());
}

bool TSettingsStore::syncWritten(const QStringList &names)
{
    settings_->sync();
    if (settings_->status() != QSettings::NoError) {
        lastError_ = names.size() > 1
                         ? Messages::Say("Cannot write the settings %1 to \"%2\".",
                                         "Не удается записать параметры %1 в \"%2\".")
                         : Messages::Say("Cannot write the setting %1 to \"%2\".",
                                         "Не удается записать параметр %1 в \"%2\".");
        lastError_ = lastError_.arg(names.join(QStringLiteral(", ")), settings_->fileName());
        failed_ = true;
        return false;
    }
    lastError_.clear();
    return true;
}

bool TSettingsStore::WriteText(const QString &section, const QString &name, const QString &value)
{
    if (batchDepth_ > 0) {
        settings_->setValue(key(section, name), value);
        batchNames_.append(section + QLatin1Char('\\') + name);
        return true;
    }
    prepareWrite();
    settings_->setValue(key(section, name), value);
    return syncWritten({section + QLatin1Char('\\') + name});
}

void TSettingsStore::BeginBatch()
{
    if (batchDepth_++ == 0) {
        prepareWrite();
        batchNames_.clear();
    }
}

bool TSettingsStore::EndBatch()
{
    if (batchDepth_ == 0 || --batchDepth_ > 0)
        return true;
    if (batchNames_.isEmpty())
        return true;
    // A lock may have appeared since the batch began.
    if (QFileInfo::exists(settings_->fileName() + QStringLiteral(".lock")))
        TidyAfterDeadWriters(settings_->fileName());
    const QStringList names = std::exchange(batchNames_, QStringList());
    return syncWritten(names);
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
