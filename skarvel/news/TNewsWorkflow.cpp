#include "skarvel/news/TNewsWorkflow.h"

#include "common/Messages.h"
#include "common/TClock.h"
#include "skarvel/news/NewsText.h"
#include "skarvel/news/TNewsCache.h"

TNewsWorkflow::TNewsWorkflow(TNewsSession &session, TNewsCacheFiles &cache, TNewsOutputs &outputs,
                             const TSettingsStore &settings, const TClock &clock)
    : session_(session), cache_(cache), outputs_(outputs), settings_(settings), clock_(clock),
      dateSeparator_(LocaleDateSeparator())
{
}

QString TNewsWorkflow::Today() const
{
    return DateText(clock_.Now().date(), dateSeparator_);
}

QString TNewsWorkflow::BusyText()
{
    return Messages::Say("Another transfer is running; nothing was started", "Идет другая передача, новая не начата");
}

QString TNewsWorkflow::FetchFailedText(const QString &reason)
{
    return Messages::Say("Not received: ", "Не получено: ") + reason;
}

QString TNewsWorkflow::StatusReason(int statusCode)
{
    return Messages::Say("the server answered %1", "сервер ответил кодом %1").arg(statusCode);
}

QString TNewsWorkflow::NothingBuiltReason(const QString &address)
{
    return Messages::Say("the reply from %1 holds nothing this source shows",
                         "в ответе %1 нет того, что показывает этот источник")
        .arg(address);
}

TNewsWorkflow::Outcome TNewsWorkflow::RunNewsSource(const TNewsSource &source, Mode mode)
{
    // Get keeps events flowing, so a second click can arrive here while a fetch runs.
    if (running_ || session_.IsBusy()) {
        outputs_.ShowStatus(BusyText());
        return Outcome::Refused;
    }
    running_ = true;
    if (source.area == TNewsSource::Area::Text)
        outputs_.ShowTextArea();
    else
        outputs_.ShowPageArea();
    const Outcome outcome = mode == Mode::Download ? Download(source) : View(source);
    outputs_.ReleaseSourceGroup();
    running_ = false;
    return outcome;
}

TNewsWorkflow::Outcome TNewsWorkflow::Download(const TNewsSource &source)
{
    const QString today = Today();
    const QString address = RequestAddress(source, settings_, today);
    QString error;
    bool fetched = session_.OpenSession(&error);
    if (fetched) {
        fetched = session_.Get(address, &error);
        if (fetched && !session_.IsSuccess()) {
            error = StatusReason(session_.StatusCode());
            fetched = false;
        }
    }
    const QByteArray body = fetched ? session_.Body() : QByteArray();
    session_.CloseSession();
    if (!fetched) {
        outputs_.ShowStatus(FetchFailedText(error));
        return Outcome::FetchFailed;
    }

    const TNewsFormat format = FormatOf(source, settings_);
    const RateRules::TRuleContext context{SiteAddress(source, settings_), today, &settings_, cache_.Folder()};
    const QStringList entries = format.rule ? format.rule(body, context) : QStringList();
    // A reply with none of what the source shows is no news: the text and the
    // cache of the last good reply stay.
    if (entries.isEmpty()) {
        outputs_.ShowStatus(FetchFailedText(NothingBuiltReason(address)));
        return Outcome::FetchFailed;
    }
    const QStringList lines = NewsText::BoundForReading(RateRules::EntriesToLines(entries));
    // The cache is written first, so a file error leaves the shown text and the file as they were.
    if (!cache_.Save(source.cacheFile, lines, &error)) {
        outputs_.ShowMessage(error);
        return Outcome::FileError;
    }
    outputs_.SetLines(lines);
    if (source.area == TNewsSource::Area::Page)
        outputs_.ShowPage(address);
    return Outcome::Shown;
}

TNewsWorkflow::Outcome TNewsWorkflow::View(const TNewsSource &source)
{
    const bool page = source.area == TNewsSource::Area::Page;
    if (!cache_.Exists(source.cacheFile)) {
        // Another source's text left on screen would read as this one's.
        if (page)
            outputs_.ShowSavedPage(QString(), RequestAddress(source, settings_, Today()));
        else
            outputs_.SetLines({});
        outputs_.ShowMessage(source.emptyCacheMessage);
        return Outcome::NoCache;
    }
    QStringList lines;
    QString error;
    if (!cache_.Load(source.cacheFile, &lines, &error)) {
        outputs_.ShowMessage(error);
        return Outcome::FileError;
    }
    // A cache written by an older version, or by hand, is bounded like a reply.
    lines = NewsText::BoundForReading(lines);
    outputs_.SetLines(lines);
    if (page)
        outputs_.ShowSavedPage(lines.join(QLatin1Char('\n')), RequestAddress(source, settings_, Today()));
    return Outcome::Shown;
}
