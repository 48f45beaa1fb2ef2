#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "skarvel/news/TNewsSource.h"

class TClock;
class TNewsCacheFiles;
class TSettingsStore;

// The window's one transfer session as a news source sees it.
class TNewsSession
{
public:
    virtual ~TNewsSession() = default;
    // True while any transfer of the window (a news fetch, the update check, a
    // download) holds the session.
    virtual bool IsBusy() const = 0;
    virtual bool OpenSession(QString *error) = 0;
    virtual bool Get(const QString &url, QString *error) = 0;
    virtual bool IsSuccess() const = 0;
    virtual int StatusCode() const = 0;
    virtual QByteArray Body() const = 0;
    virtual void CloseSession() = 0;
    // Stops the transfer in progress, if any; its Get then returns its error.
    virtual void Abort() = 0;
};

// What a source run does to the panel.
class TNewsOutputs
{
public:
    virtual ~TNewsOutputs() = default;
    virtual void ShowTextArea() = 0;
    virtual void ShowPageArea() = 0;
    // Replaces the text area's lines.
    virtual void SetLines(const QStringList &lines) = 0;
    // A page source's page area goes to the address.
    virtual void ShowPage(const QString &address) = 0;
    // View mode of a page source: the page area shows the page kept from the
    // last download (its text as cached, taken as a page of that address), or
    // says that nothing was kept when the text is empty.
    virtual void ShowSavedPage(const QString &page, const QString &address) = 0;
    virtual void ShowMessage(const QString &text) = 0;
    // The panel's status line.
    virtual void ShowStatus(const QString &text) = 0;
    // Releases whichever button of the source group is down.
    virtual void ReleaseSourceGroup() = 0;
};

// RunNewsSource without a window: the session, the cache files and the panel
// come in through the constructor. One run at a time, and none while another
// transfer holds the session.
class TNewsWorkflow
{
public:
    enum class Mode { View, Download };
    enum class Outcome { Shown, FetchFailed, NoCache, FileError, Refused };

    TNewsWorkflow(TNewsSession &session, TNewsCacheFiles &cache, TNewsOutputs &outputs,
                  const TSettingsStore &settings, const TClock &clock);

    Outcome RunNewsSource(const TNewsSource &source, Mode mode);
    bool IsRunning() const { return running_; }

    // The date separator of requests and headings; the user's by default.
    void SetDateSeparator(const QString &separator) { dateSeparator_ = separator; }
    QString Today() const;

    // Status texts in the interface language.
    static QString BusyText();
    static QString FetchFailedText(const QString &reason);
    static QString StatusReason(int statusCode);
    static QString NothingBuiltReason(const QString &address);

private:
    Outcome Download(const TNewsSource &source);
    Outcome View(const TNewsSource &source);

    TNewsSession &session_;
    TNewsCacheFiles &cache_;
    TNewsOutputs &outputs_;
    const TSettingsStore &settings_;
    const TClock &clock_;
    QString dateSeparator_;
    bool running_ = false;
};
