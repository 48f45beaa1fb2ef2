#pragma once

#include "skarvel/guides/GuideAddresses.h"
#include "skarvel/store/XmltvImport.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QTemporaryFile;
class TClock;
class TSettingsStore;
class TTransferSession;
class TXmltvImportTask;

// Refreshes guide addresses one after the other, without a window: each is
// fetched over the window's one transfer session (its proxy and time-out)
// into a temporary file beside the store, then opened by the same import as
// "Open XMLTV Guide", listings of a week it already holds replaced, the
// user's selections never touched. It asks nothing: what it does goes out as
// status text, and each address's outcome is written to its row in the
// settings file. The window and the command line drive it alike.
class TGuideRefresh : public QObject
{
    Q_OBJECT

public:
    struct TOutcome
    {
        enum class Kind { Imported, Unchanged, Failed };
        QString url;
        Kind kind = Kind::Failed;
        QString error;
        int weeks = 0;
        int channels = 0;
        TXmltvImport::TSummary summary;
    };

    TGuideRefresh(TTransferSession &transfer, TSettingsStore &settings, const TClock &clock,
                  QObject *parent = nullptr);
    ~TGuideRefresh() override;

    // True while something else writes the week store (a download, a guide
    // being opened): a refresh then does not start.
    void SetStoreBusySource(std::function<bool()> source) { storeBusy_ = std::move(source); }

    // The addresses whose turn it is now.
    QStringList Due() const;
    QStringList All() const;

    // Refreshes these addresses in turn; false with the reason when it
    // cannot start now (a refresh or another transfer is under way).
    bool Start(const QStringList &urls, QString *why = nullptr);
    bool Running() const { return running_; }
    const QList<TOutcome> &Outcomes() const { return outcomes_; }

    // What a line of the status or the command line says of an outcome.
    static QString OutcomeText(const TOutcome &outcome);

signals:
    void Started();
    void StatusChanged(const QString &text);
    // An address's row in the settings has changed.
    void AddressChanged(const QString &url);
    // Weeks added to "dats.dat" by an import, in that order; any: some week was written.
    void WeeksWritten(const QStringList &registered, bool any);
    void Finished();

private:
    void Next();
    void AfterImport();
    void Done(const TOutcome &outcome, const QByteArray &etag, const QByteArray &lastModified);
    bool Find(const QString &url, TGuideAddress *address) const;

    TTransferSession &transfer_;
    TSettingsStore &settings_;
    const TClock &clock_;
    std::function<bool()> storeBusy_;
    QStringList queue_;
    QList<TOutcome> outcomes_;
    bool running_ = false;
    // The address being imported, its validators and its guide file.
    TGuideAddress current_;
    QByteArray etag_;
    QByteArray lastModified_;
    std::unique_ptr<QTemporaryFile> file_;
    TXmltvImportTask *import_ = nullptr;
};
