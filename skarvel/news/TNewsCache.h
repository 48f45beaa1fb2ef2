#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Where RunNewsSource keeps and finds a source's text; the workflow sees only this.
class TNewsCacheFiles
{
public:
    virtual ~TNewsCacheFiles() = default;
    virtual bool Exists(const QString &name) const = 0;
    // False with a message naming the file; lines untouched then.
    virtual bool Load(const QString &name, QStringList *lines, QString *error) const = 0;
    // Replaces the file whole or leaves it as it was; false with a message naming the file.
    virtual bool Save(const QString &name, const QStringList &lines, QString *error) = 0;
    // The folder the files are in, where a rule keeps a file of its own too.
    virtual QString Folder() const = 0;
};

// The ".nws" cache files in the program directory: the text area's lines as
// an RTF document, one \par per line. Our own writer and reader, because the
// only RTF code at hand (Qt's rich text) neither writes RTF nor keeps lines
// byte for byte.
class TNewsCache : public TNewsCacheFiles
{
public:
    explicit TNewsCache(const QString &programDir);

    bool Exists(const QString &name) const override;
    bool Load(const QString &name, QStringList *lines, QString *error) const override;
    bool Save(const QString &name, const QStringList &lines, QString *error) override;
    QString Folder() const override { return programDir_; }

    // A cache file larger than this is refused rather than read, and a text
    // that would make one larger is refused before the old file is touched:
    // what is stored can always be read back.
    static constexpr qint64 MaxFileBytes = qint64(32) * 1024 * 1024;

    // Windows-1251 RTF: a font table, \'hh for every byte 0x80-0xFF, \uN? for
    // what the code page cannot hold, braces, backslashes and tabs escaped.
    static QByteArray ToRtf(const QStringList &lines);
    // Reads what text it can: our own files exactly, foreign RTF as paragraphs
    // of plain text, damaged files as far as they go; a file that is not RTF
    // at all as Windows-1251 lines.
    static QStringList FromRtf(const QByteArray &data);

private:
    QString PathOf(const QString &name, QString *error) const;
    QString programDir_;
};
