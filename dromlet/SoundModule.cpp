// The alarm's sound player, a module loaded at the first signal: the audio
// libraries stay out of the waiting program's memory until a sound is due.
#include <QCoreApplication>
#include <QAudioDevice>
#include <QFileInfo>
#include <QMediaDevices>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>

// False when there is no audio output to play on; the caller beeps instead.
extern "C" Q_DECL_EXPORT bool DromletPlaySound(const QString &path)
{
    if (QMediaDevices::defaultAudioOutput().isNull())
        return false;
    static QPointer<QSoundEffect> sound;
    if (!sound)
        sound = new QSoundEffect(QCoreApplication::instance());
    const QUrl source = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    sound->stop();
    if (sound->source() != source)
        sound->setSource(source);
    sound->play();
    return true;
}
