/*
 * Keeps a window's placement and chosen control properties as text values in one settings section
 * of a TSettingsStore. Each value is named objectName_Property by ValueName. EncodeValue and
 * EncodeRect turn values into text; DecodeValue and DecodeRect turn text back and give an invalid
 * result for text that does not fit, so a restore leaves the control as it is. TFormStorage
 * collects (widget, property) pairs through StoreProperty. Restore applies the placement and then
 * every pair, RestoreAdded later restores only the pairs appended since, and Save writes
 * everything inside one store batch, stopping at the first failed write.
 */
#include "skarvel/widgets/FormStorage.h"

#include "common/TSettingsStore.h"

#include <QGuiApplication>
#include <QLocale>
#include <QMetaProperty>
#include <QScreen>
#include <QWidget>
#include <cmath>
#include <limits>

namespace FormStorage {

namespace {

// Built once from the header's Section pointer; every read and write in this file uses this one
// section.
const QString section = QLatin1String(Section);

// Covers every signed and unsigned integer width; Bool is tested separately before this is asked,
// and char types take the string path.
bool isInteger(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// indexOfProperty gives -1 for a dynamic or unknown name, and property(-1) yields an invalid
// QMetaProperty, which RestoreProperty checks for.
QMetaProperty metaProperty(const QObject *control, const QByteArray &property)
{
    const QMetaObject *meta = control->metaObject();
    return meta->property(meta->indexOfProperty(property.constData()));
}

// The screen area the window may use: one screen's available area that the
// rectangle touches, or nothing when it lies off every screen.
QRect screenAreaFor(const QRect &r)
{
    // The first screen in screens() order that the rectangle touches wins, so a rectangle spanning
    // two screens is measured against the one listed first.
    for (QScreen *screen : QGuiApplication::screens())
        if (screen->availableGeometry().intersects(r))
            return screen->availableGeometry();
    return QRect();
}

} // namespace

QString ValueName(const QObject *control, const QByteArray &property)
{
    return ValueName(control->objectName(), property);
}

// Only the first letter is upper-cased, so "checked" becomes "Checked" and KeptFlag builds the
// same name RestoreProperty uses; an empty objectName gives "_Checked".
QString ValueName(const QString &objectName, const QByteArray &property)
{
    QString name = QString::fromLatin1(property);
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return objectName + QLatin1Char('_') + name;
}

// Examples: true gives "True", a qint16 of 42 gives "42", and anything not bool or numeric goes
// through toString, so a QString is stored unchanged.
QString EncodeValue(const QVariant &value)
{
    const QMetaType type = value.metaType();
    if (type.id() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (isInteger(type))
        return QString::number(value.toLongLong());
    if (type.id() == QMetaType::Double || type.id() == QMetaType::Float)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

QVariant DecodeValue(const QString &text, QMetaType type)
{
    // The trimmed copy is used for bool and numbers only; the string path below converts the
    // untrimmed text, so stored text keeps its spaces.
    const QString t = text.trimmed();
    if (type.id() == QMetaType::Bool) {
        // Case-insensitive, so "true" and "FALSE" match, while "1" or "yes" give an invalid
        // variant.
        if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
        return QVariant();
    }
    if (isInteger(type) || type.id() == QMetaType::Double || type.id() == QMetaType::Float) {
        bool ok = false;
        // Every numeric type is parsed as a C-locale double: "3.5" and "12" parse, "3,5" fails.
        const double d = QLocale::c().toDouble(t, &ok);
        // A parsed infinity or NaN is refused along with unparseable text.
        if (!ok || !std::isfinite(d))
            return QVariant();
        if (!isInteger(type))
            return d;
        // Integer properties are limited to the int range whatever their own type, so "3000000000"
        // is refused even for a 64-bit property.
        if (d < double(std::numeric_limits<int>::min()) || d > double(std::numeric_limits<int>::max()))
            return QVariant();
        // lround rounds halves away from zero ("2.5" gives 3, "-2.5" gives -3); the int is then
        // converted to the property's own integer type, and a failed conversion gives an invalid
        // variant.
        QVariant v(int(std::lround(d)));
        return v.convert(type) ? v : QVariant();
    }
    // Any other type is converted from the untrimmed text; a type with no conversion from a string
    // gives an invalid variant.
    QVariant v(text);
    return v.convert(type) ? v : QVariant();
}

QString EncodeRect(const QRect &r)
{
    // Right and bottom are left+width and top+height, one past QRect::right() and bottom():
    // QRect(10,20,300,200) is written as "10,20,310,220".
    return QStringLiteral("%1,%2,%3,%4").arg(r.left()).arg(r.top()).arg(r.left() + r.width()).arg(r.top() + r.height());
}

QRect DecodeRect(const QString &text)
{
    // Needs exactly four comma-separated parts, each a whole number after trimming, so "10,
    // 20,310,220" is accepted.
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return QRect();
    int v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return QRect();
    }
    // A zero or negative size is refused, as with the "-1,-1,-1,-1" written for MinMaxPos;
    // "10,20,310,220" decodes to (10,20) with size 300x200, the inverse of EncodeRect.
    if (v[2] <= v[0] || v[3] <= v[1])
        return QRect();
    return QRect(QPoint(v[0], v[1]), QSize(v[2] - v[0], v[3] - v[1]));
}

bool SavePlacement(TSettingsStore &store, const QWidget *window, QString *error)
{
    // When the window is both minimised and maximised, ShowCmd records minimised and Flags carries
    // RestoreToMaximized, so the restore can bring it back maximised.
    const Qt::WindowStates state = window->windowState();
    int showCmd = ShowNormal;
    if (state & Qt::WindowMinimized)
        showCmd = ShowMinimized;
    else if (state & Qt::WindowMaximized)
        showCmd = ShowMaximized;
    const int flags = (state & Qt::WindowMinimized) && (state & Qt::WindowMaximized) ? RestoreToMaximized : 0;
    // The && chain writes Flags, ShowCmd, PixelsPerInch, MinMaxPos and NormPos in order and stops
    // at the first failed write. NormPos takes normalGeometry, so a maximised window saves its
    // restored size. RestorePlacement reads neither PixelsPerInch nor MinMaxPos.
    const bool ok = store.WriteInteger(section, QStringLiteral("Flags"), flags) &&
                    store.WriteInteger(section, QStringLiteral("ShowCmd"), showCmd) &&
                    store.WriteInteger(section, QStringLiteral("PixelsPerInch"), window->logicalDpiY()) &&
                    store.WriteText(section, QStringLiteral("MinMaxPos"), QStringLiteral("-1,-1,-1,-1")) &&
                    store.WriteText(section, QStringLiteral("NormPos"), EncodeRect(window->normalGeometry()));
    if (!ok)
        *error = store.LastError();
    return ok;
}

void RestorePlacement(const TSettingsStore &store, QWidget *window)
{
    // Missing or malformed NormPos gives an invalid rectangle, and then only the show state below
    // is applied.
    const QRect stored = DecodeRect(store.ReadText(section, QStringLiteral("NormPos")));
    if (stored.isValid()) {
        // Example: stored size 2000x1500 on a screen with a 1920x1040 available area becomes
        // 1920x1040, then is raised to at least the window's minimumSize. Off every screen, only
        // the size is applied and the position is left to the system.
        const QRect area = screenAreaFor(stored);
        QSize size = stored.size();
        if (area.isValid())
            size = size.boundedTo(area.size());
        size = size.expandedTo(window->minimumSize());
        if (area.isValid())
            window->setGeometry(QRect(stored.topLeft(), size));
        else
            window->resize(size);
    }
    // Missing keys read as ShowNormal and 0; ShowCmd 3, or 2 with flag 2, maximises, and every
    // other pair (for example ShowCmd 2 with Flags 0) gives the normal state.
    const int showCmd = store.ReadInteger(section, QStringLiteral("ShowCmd"), ShowNormal);
    const int flags = store.ReadInteger(section, QStringLiteral("Flags"), 0);
    // A window left minimised comes back on the screen, not as a task-bar button.
    const bool maximized =
        showCmd == ShowMaximized || (showCmd == ShowMinimized && (flags & RestoreToMaximized));
    window->setWindowState(maximized ? Qt::WindowMaximized : Qt::WindowNoState);
}

// Reads the current value through QObject::property, so declared and dynamic properties both work;
// error is written only when the store write fails and must then be non-null.
bool SaveProperty(TSettingsStore &store, const QObject *control, const QByteArray &property, QString *error)
{
    if (!store.WriteText(section, ValueName(control, property), EncodeValue(control->property(property.constData())))) {
        *error = store.LastError();
        return false;
    }
    return true;
}

void RestoreProperty(const TSettingsStore &store, QObject *control, const QByteArray &property)
{
    const QString name = ValueName(control, property);
    if (!store.Contains(section, name))
        return;
    const QMetaProperty meta = metaProperty(control, property);
    // A declared property gives its own type; otherwise the type of the control's current dynamic
    // value is used.
    const QMetaType type = meta.isValid() ? meta.metaType() : control->property(property.constData()).metaType();
    const QVariant value = DecodeValue(store.ReadText(section, name), type);
    if (value.isValid())
        control->setProperty(property.constData(), value);
}

// Reads "<objectName>_Checked" without needing the control, e.g. "CheckBox1" reads
// "CheckBox1_Checked"; text other than True or False in any case returns fallback.
bool KeptFlag(const TSettingsStore &store, const QString &objectName, bool fallback)
{
    const QString name = ValueName(objectName, QByteArrayLiteral("checked"));
    if (!store.Contains(section, name))
        return fallback;
    const QVariant value = DecodeValue(store.ReadText(section, name), QMetaType(QMetaType::Bool));
    return value.isValid() ? value.toBool() : fallback;
}

} // namespace FormStorage

void TFormStorage::StoreProperty(QWidget *control, const char *property)
{
    // Pairs are kept in registration order, and a pair added twice is restored and saved twice.
    // The widget is held as a raw pointer, so it must stay alive while Restore, RestoreAdded or
    // Save can run.
    storedProperties_.append({control, QByteArray(property)});
}

// Placement comes first; resetting restoredCount_ to 0 makes every registered pair restored again,
// even ones a previous RestoreAdded already handled.
void TFormStorage::Restore(const TSettingsStore &store, QWidget *window)
{
    FormStorage::RestorePlacement(store, window);
    restoredCount_ = 0;
    RestoreAdded(store);
}

void TFormStorage::RestoreAdded(const TSettingsStore &store)
{
    // restoredCount_ advances as the loop goes: with 5 pairs and a count of 3, only pairs 3 and 4
    // are restored and the count ends at 5, so a second call with nothing new does nothing.
    for (; restoredCount_ < storedProperties_.size(); ++restoredCount_)
        FormStorage::RestoreProperty(store, storedProperties_[restoredCount_].first,
                                     storedProperties_[restoredCount_].second);
}

bool TFormStorage::Save(TSettingsStore &store, const QWidget *window, QString *error) const
{
    // One write of the settings file for all values, not one per value.
    store.BeginBatch();
    // Property writes start only after the placement succeeded, and the loop stops at the first
    // failed property, leaving that write's error in *error.
    bool ok = FormStorage::SavePlacement(store, window, error);
    for (const auto &stored : std::as_const(storedProperties_)) {
        if (!ok)
            break;
        ok = FormStorage::SaveProperty(store, stored.first, stored.second, error);
    }
    // EndBatch always runs to close the batch; its error replaces *error only when everything
    // before it succeeded, so the first failure's message is the one kept.
    if (!store.EndBatch() && ok) {
        *error = store.LastError();
        ok = false;
    }
    return ok;
}
