#pragma once

#include <QStringList>
#include <QTextBrowser>
#include <QTextOption>
#include <QUrl>

// The news text area: read-only lines of plain text in which web addresses
// are shown as links. It keeps the lines it was given, so what is cached is
// exactly what was set, whatever the document makes of it.
class TNewsTextArea : public QTextBrowser
{
    Q_OBJECT

public:
    explicit TNewsTextArea(QWidget *parent = nullptr);

    void SetLines(const QStringList &lines);
    QStringList Lines() const { return lines_; }

    // The web addresses of a line as (start, length, address) in the order they appear.
    struct TLink
    {
        qsizetype start = 0;
        qsizetype length = 0;
        QUrl url;
    };
    static QList<TLink> FindLinks(const QString &line);
    // One left tab stop per column of the lines that hold tabs: each column
    // starts after the widest cell of the one before it and a small gap.
    static QList<QTextOption::Tab> ColumnStops(const QStringList &lines, const QFont &font);

signals:
    // A link was clicked; the text does not change.
    void URLClick(const QUrl &url);

private:
    QStringList lines_;
};
