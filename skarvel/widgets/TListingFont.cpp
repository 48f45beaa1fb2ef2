/*
 * Moves the listing font between the settings store and the chooser's font_ and color_ pair. Apply
 * reads face, size and colour, replaces out-of-range values with defaults, copies them to the
 * shown pair and emits Changed. Save writes the chooser's pair back.
 */
#include "skarvel/widgets/TListingFont.h"

#include "common/TSettingsStore.h"

namespace {

const QString defaultFontName = SettingsKeys::FontName.Default();
const int defaultFontSize = TSettingsStore::ParseInteger(SettingsKeys::FontSize.Default(), 8);
constexpr int largestFontSize = 400;

// Colours are stored as the Windows colour value 0x00BBGGRR; anything else
// (a system colour, a stray number) reads as the default black.
QColor colorOfRef(int ref)
{
    // Example: 0x0000FF gives QColor(255,0,0), with red in the low byte; negative values or values
    // above 0xFFFFFF read as black.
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
    color_ = colorOfRef(s.ReadInteger(SettingsKeys::FontColor));
    QString name = s.ReadText(SettingsKeys::FontName).trimmed();
    if (name.isEmpty())
        name = defaultFontName;
    int size = s.ReadInteger(SettingsKeys::FontSize);
    // A size outside 1..400 is replaced by the default size.
    if (size < 1 || size > largestFontSize)
        size = defaultFontSize;
    font_.setFamily(name);
    font_.setPointSize(size);
    shownFont_ = font_;
    shownColor_ = color_;
    emit Changed(font_, color_);
}

bool TListingFont::Save(TSettingsStore &s, QString *error) const
{
    // A pixel-sized font reports a point size of -1, so the rounded pointSizeF is tried next and
    // then the default.
    int size = font_.pointSize();
    if (size < 1)
        size = qRound(font_.pointSizeF());
    if (size < 1)
        size = defaultFontSize;
    const bool ok = s.WriteInteger(SettingsKeys::FontColor, refOfColor(color_)) &&
                    s.WriteText(SettingsKeys::FontName, font_.family()) &&
                    s.WriteInteger(SettingsKeys::FontSize, size);
    if (!ok)
        *error = s.LastError();
    return ok;
}
