/*
 * Holds the listing font and colour and moves them to and from the settings store. Apply reads
 * face, size and colour, and replaces a blank face or a size outside 1 to 400 with the defaults.
 * It then copies the result to the shown font and colour and emits Changed. Save writes colour,
 * face and size back, with colours stored as 0x00BBGGRR integers.
 */
#include "skarvel/shell/TListingFont.h"

#include "common/TSettingsStore.h"

namespace {

const QString fontSection = QStringLiteral("Font");
const QString defaultFontName = QStringLiteral("MS Sans Serif");
constexpr int defaultFontSize = 8;
constexpr int largestFontSize = 400;

// Colours are stored as the Windows colour value 0x00BBGGRR; anything else
// (a system colour, a stray number) reads as the default black.
QColor colorOfRef(int ref)
{
    if (ref < 0 || ref > 0xFFFFFF)
        return QColor(Qt::black);
    return QColor(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF);
}

int refOfColor(const QColor &c)
{
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

} // namespace

TListingFont::TListingFont(QObject *parent) : QObject(parent)
{
}

void TListingFont::Apply(const TSettingsStore &s)
{
    color_ = colorOfRef(s.ReadInteger(fontSection, QStringLiteral("Color"), 0));
    QString name = s.ReadText(fontSection, QStringLiteral("Name"), defaultFontName).trimmed();
    if (name.isEmpty())
        name = defaultFontName;
    int size = s.ReadInteger(fontSection, QStringLiteral("Size"), defaultFontSize);
    if (size < 1 || size > largestFontSize)
        size = defaultFontSize;
    font_.setFamily(name);
    font_.setPointSize(size);
    shownFont_ = font_;
    shownColor_ = color_;
    // Emitted on every Apply, even when nothing changed.
    emit Changed(font_, color_);
}

bool TListingFont::Save(TSettingsStore &s, QString *error) const
{
    int size = font_.pointSize();
    if (size < 1)
        size = qRound(font_.pointSizeF());
    if (size < 1)
        size = defaultFontSize;
    const bool ok = s.WriteInteger(fontSection, QStringLiteral("Color"), refOfColor(color_)) &&
                    s.WriteText(fontSection, QStringLiteral("Name"), font_.family()) &&
                    s.WriteInteger(fontSection, QStringLiteral("Size"), size);
    if (!ok)
        *error = s.LastError();
    return ok;
}
