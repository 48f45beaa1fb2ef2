/*
 * Shows read-only lines in a text browser, turning the addresses that FindLinks finds into anchors
 * and lining up tab-separated columns with the stops that ColumnStops computes. SetLines keeps the
 * raw lines for Lines() and rebuilds the document as one block per line. The browser never follows
 * links itself; a clicked anchor is passed on as URLClick.
 */
#include "skarvel/news/TNewsTextArea.h"

#include <QFontMetricsF>
#include <QRegularExpression>
#include <QTextBlockFormat>
#include <QTextBlock>
#include <QTextCursor>

TNewsTextArea::TNewsTextArea(QWidget *parent) : QTextBrowser(parent)
{
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    // Skipped by Tab like the other read-only views; links are followed with the mouse.
    setFocusPolicy(Qt::ClickFocus);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    setLineWrapMode(QTextEdit::WidgetWidth);
    connect(this, &QTextBrowser::anchorClicked, this, &TNewsTextArea::URLClick);
}

QList<TNewsTextArea::TLink> TNewsTextArea::FindLinks(const QString &line)
{
    static const QRegularExpression address(QStringLiteral("\\b(?:https?://|ftp://|www\\.)[^\\s<>\"]+"),
                                            QRegularExpression::CaseInsensitiveOption);
    QList<TLink> links;
    auto it = address.globalMatch(line);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        QString text = m.captured();
        // Punctuation that ends a sentence is not part of the address.
        while (!text.isEmpty() && QStringLiteral(".,;:!?)]'").contains(text.back()))
            text.chop(1);
        QString target = text;
        // Only the target gets the scheme; the shown text and its length stay as written.
        if (target.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
            target.prepend(QLatin1String("http://"));
        const QUrl url(target, QUrl::TolerantMode);
        // Matches whose host is empty after trimming are dropped and stay plain text.
        if (url.isValid() && !url.host().isEmpty())
            links.append({m.capturedStart(), text.size(), url});
    }
    return links;
}

QList<QTextOption::Tab> TNewsTextArea::ColumnStops(const QStringList &lines, const QFont &font)
{
    // The widest cell of each column but the last, over every line that has a tab.
    const QFontMetricsF metrics(font);
    QList<qreal> widths;
    for (const QString &line : lines) {
        if (!line.contains(QLatin1Char('\t')))
            continue;
        const QStringList cells = line.split(QLatin1Char('\t'));
        // The last cell of each line is skipped, so "a\tb" adds only the width of "a"; the last
        // column needs no stop.
        for (qsizetype c = 0; c + 1 < cells.size(); ++c) {
            const qreal w = metrics.horizontalAdvance(cells.at(c));
            if (c < widths.size())
                widths[c] = qMax(widths.at(c), w);
            else
                widths.append(w);
        }
    }
    const qreal gap = metrics.horizontalAdvance(QStringLiteral("    "));
    QList<QTextOption::Tab> stops;
    qreal x = 0;
    for (const qreal w : widths) {
        // The stops add up: widths 30 and 50 with a gap of 20 give stops at 50 and 120.
        x += w + gap;
        stops.append(QTextOption::Tab(x, QTextOption::LeftTab));
    }
    return stops;
}

void TNewsTextArea::SetLines(const QStringList &lines)
{
    lines_ = lines;
    clear();
    // The lines of a rate table share one tab stop per column, so the columns
    // line up whatever the widths of their cells.
    QTextBlockFormat tabbed;
    // Widths are measured with the document's default font.
    tabbed.setTabPositions(ColumnStops(lines, document()->defaultFont()));
    const QTextBlockFormat untabbed;
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    const QTextCharFormat plain = cursor.charFormat();
    QTextCharFormat link = plain;
    link.setAnchor(true);
    link.setFontUnderline(true);
    link.setForeground(palette().link());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        // Only lines that hold a tab get the stops; the others keep the default block format.
        const QTextBlockFormat &block = line.contains(QLatin1Char('\t')) ? tabbed : untabbed;
        // The cleared document already has one empty block, so the first line takes it over;
        // inserting a block there too would leave an empty first line.
        if (i > 0)
            cursor.insertBlock(block);
        else
            cursor.setBlockFormat(block);
        qsizetype at = 0;
        // Links come in order and do not overlap, so `at` only moves forward and the plain text
        // between them is never repeated.
        for (const TLink &l : FindLinks(line)) {
            cursor.insertText(line.mid(at, l.start - at), plain);
            // The href is the fully encoded address, while the visible text stays as the line had
            // it.
            link.setAnchorHref(l.url.toString(QUrl::FullyEncoded));
            cursor.insertText(line.mid(l.start, l.length), link);
            at = l.start + l.length;
        }
        cursor.insertText(line.mid(at), plain);
    }
    cursor.endEditBlock();
    moveCursor(QTextCursor::Start);
}
