#include "skarvel/news/TNewsTextArea.h"

#include <QRegularExpression>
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
        if (target.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
            target.prepend(QLatin1String("http://"));
        const QUrl url(target, QUrl::TolerantMode);
        if (url.isValid() && !url.host().isEmpty())
            links.append({m.capturedStart(), text.size(), url});
    }
    return links;
}

void TNewsTextArea::SetLines(const QStringList &lines)
{
    lines_ = lines;
    clear();
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    const QTextCharFormat plain = cursor.charFormat();
    QTextCharFormat link = plain;
    link.setAnchor(true);
    link.setFontUnderline(true);
    link.setForeground(palette().link());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            cursor.insertBlock();
        const QString &line = lines.at(i);
        qsizetype at = 0;
        for (const TLink &l : FindLinks(line)) {
            cursor.insertText(line.mid(at, l.start - at), plain);
            link.setAnchorHref(l.url.toString(QUrl::FullyEncoded));
            cursor.insertText(line.mid(l.start, l.length), link);
            at = l.start + l.length;
        }
        cursor.insertText(line.mid(at), plain);
    }
    cursor.endEditBlock();
    moveCursor(QTextCursor::Start);
}
