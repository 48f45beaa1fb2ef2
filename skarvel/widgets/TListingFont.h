#pragma once

#include <QColor>
#include <QFont>
#include <QObject>

class TSettingsStore;

// The font and colour of the sixteen listing views and of the printed report,
// kept in section "Font" of the settings.
class TListingFont : public QObject
{
    Q_OBJECT

public:
    explicit TListingFont(QObject *parent = nullptr);

    // The font chooser's font and colour.
    QFont Font() const { return font_; }
    QColor Color() const { return color_; }
    void SetFont(const QFont &font) { font_ = font; }
    void SetColor(const QColor &color) { color_ = color; }

    // What the views show: the values of the last Apply.
    QFont ShownFont() const { return shownFont_; }
    QColor ShownColor() const { return shownColor_; }

    // Reads face, size and colour from the store (style stays as the chooser
    // left it) and announces them to the views.
    void Apply(const TSettingsStore &store);
    // False with the store's error when a write failed.
    bool Save(TSettingsStore &store, QString *error) const;

signals:
    void Changed(const QFont &font, const QColor &color);

private:
    QFont font_;
    QColor color_;
    QFont shownFont_;
    QColor shownColor_;
};
