// The alarm's sound player, a module loaded at the first signal: the audio
// libraries stay out of the waiting program's memory until a sound is due.
#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>

extern "C" Q_DECL_EXPORT void DromletPlaySound(const QString &path)
{
    static QPointer<QSoundEffect> sound;
    if (!sound)
        sound = new QSoundEffect(QCoreApplication::instance());
    const QUrl source = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    sound->stop();
    if (sound->source() != source)
        sound->setSource(source);
    sound->play();
}
