#pragma once

#include "common/SettingsKeys.h"

#include <QSettings>
#include <QString>
#include <memory>

// The per-user settings of both programs, one INI file in the user's config
// folder (Plinvast/skarvel.conf). Every value is a string: integers as decimal
// text, flags as "1"/"0"; a missing or malformed value reads as its default.
// Every write is synced at once so the other program sees it. A write that
// fails returns false and LastError() names the value; the caller reports it
// and skips the rest of its operation.
class TSettingsStore
{
public:
    TSettingsStore();
    ~TSettingsStore();

    QString ReadText(const QString &section, const QString &name, const QString &def = QString()) const;
    int ReadInteger(const QString &section, const QString &name, int def = 0) const;
    bool ReadFlag(const QString &section, const QString &name, bool def = false) const;
    bool Contains(const QString &section, const QString &name) const;

    // False when the value could not be written; LastError() names it.
    bool WriteText(const QString &section, const QString &name, const QString &value);
    bool WriteInteger(const QString &section, const QString &name, int value);
    bool WriteFlag(const QString &section, const QString &name, bool value);

    // The same by a row of SettingsKeys, a missing value reading as the row's default.
    QString ReadText(const TSettingsKey &key) const { return ReadText(key.Section(), key.Name(), key.Default()); }
    int ReadInteger(const TSettingsKey &key) const
    {
        return ReadInteger(key.Section(), key.Name(), ParseInteger(key.Default(), 0));
    }
    bool ReadFlag(const TSettingsKey &key) const { return ReadFlag(key.Section(), key.Name(), ParseFlag(key.Default(), false)); }
    bool WriteText(const TSettingsKey &key, const QString &value) { return WriteText(key.Section(), key.Name(), value); }
    bool WriteInteger(const TSettingsKey &key, int value) { return WriteInteger(key.Section(), key.Name(), value); }
    bool WriteFlag(const TSettingsKey &key, bool value) { return WriteFlag(key.Section(), key.Name(), value); }
    // Writes the row's default; false when the write failed.
    bool WriteDefault(const TSettingsKey &key) { return WriteText(key, key.Default()); }

    QString LastError() const { return lastError_; }
    // Re-reads the file, so values written by the other program are seen.
    void Sync();
    QString FileName() const;

    // Encoding rules, shared with anyone who reads the raw text.
    static int ParseInteger(const QString &text, int def, bool *ok = nullptr);
    static bool ParseFlag(const QString &text, bool def);

private:
    static QString key(const QString &section, const QString &name);
    // The stored text, or an invalid variant when the value is missing.
    QVariant rawText(const QString &section, const QString &name) const;
    std::unique_ptr<QSettings> settings_;
    QString lastError_;
    bool failed_ = false;
};
