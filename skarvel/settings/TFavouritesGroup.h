#pragma once

#include "skarvel/store/FavouriteList.h"

#include <QGroupBox>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The favourites of the settings panel: the phrases that mark every matching
// programme of each week that arrives, each optionally limited to channels.
class TFavouritesGroup : public QGroupBox
{
    Q_OBJECT

public:
    explicit TFavouritesGroup(QWidget *parent = nullptr);

    QListWidget *FavouritesList = nullptr;
    QLineEdit *FavouritePhraseEdit = nullptr;
    QLineEdit *FavouriteChannelsEdit = nullptr;
    QPushButton *FavouriteAddButton = nullptr;
    QPushButton *FavouriteChangeButton = nullptr;
    QPushButton *FavouriteRemoveButton = nullptr;

    // Reads "favourites.dat" again (a favourite may have come from the find field).
    void Reload();
    void FavouriteAddClick();
    void FavouriteRemoveClick();
    // The chosen favourite takes the words and channels of the edits.
    void FavouriteChangeClick();
    // The chosen favourite's words and channels into the edits.
    void FillEdits();
    void RetranslateUi();

    // "Футбол — Спорт, Первый": how a favourite stands in the list.
    static QString Caption(const TFavourite &favourite);

signals:
    // Added and written: it marks what it finds now.
    void FavouriteAdded(const TFavourite &favourite);

private:
    void Show();
    void UpdateButtons();

    QList<TFavourite> favourites_;
    QLabel *phraseLabel_ = nullptr;
    QLabel *channelsLabel_ = nullptr;
};
