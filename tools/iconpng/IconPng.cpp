// Renders an SVG icon to PNG files at fixed sizes, so a program can carry its
// icons without loading the SVG module at run time.
// Usage: iconpng <input.svg> <output-dir> <name> <size>...
// writes <output-dir>/<name>-<size>.png for each size.
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    QTextStream err(stderr);
    if (args.size() < 5) {
        err << "usage: iconpng <input.svg> <output-dir> <name> <size>...\n";
        return 2;
    }
    QSvgRenderer renderer(args.at(1));
    if (!renderer.isValid()) {
        err << "iconpng: cannot read " << args.at(1) << '\n';
        return 1;
    }
    const QDir outDir(args.at(2));
    if (!outDir.mkpath(QStringLiteral("."))) {
        err << "iconpng: cannot create " << args.at(2) << '\n';
        return 1;
    }
    for (int i = 4; i < args.size(); ++i) {
        bool ok = false;
        const int size = args.at(i).toInt(&ok);
        if (!ok || size < 1 || size > 1024) {
            err << "iconpng: bad size " << args.at(i) << '\n';
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            renderer.render(&painter, QRectF(0, 0, size, size));
        }
        const QString out = outDir.filePath(QStringLiteral("%1-%2.png").arg(args.at(3)).arg(size));
        if (!image.convertToFormat(QImage::Format_ARGB32).save(out, "PNG")) {
            err << "iconpng: cannot write " << out << '\n';
            return 1;
        }
    }
    return 0;
}
