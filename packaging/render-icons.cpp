// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the program's SVG icon into the PNG sizes of the hicolor icon theme:
// render-icons SVG OUTDIR SIZE... writes OUTDIR/NxN/apps/corvantimble.png for each size.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

// Checks the arguments and the SVG first, then handles the sizes in order, so the files of earlier
// sizes stay on disk when a later size fails. Exit code 1 means bad arguments, 2 a file that
// cannot be read or written.
int main(int argc, char *argv[])
{
    // Must be set before the application object is built, which picks the platform plugin;
    // offscreen needs no display server.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    QTextStream err(stderr);
    if (args.size() < 4) {
        err << "usage: render-icons SVG OUTDIR SIZE...\n";
        return 1;
    }
    QSvgRenderer svg(args.at(1));
    if (!svg.isValid()) {
        err << "render-icons: cannot read " << args.at(1) << '\n';
        return 2;
    }
    for (const QString &sizeText : args.mid(3)) {
        const int size = sizeText.toInt();
        if (size <= 0) {
            err << "render-icons: bad size " << sizeText << '\n';
            return 1;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has uninitialised pixels, so the areas the SVG leaves unpainted need this
        // fill.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter);
        painter.end();
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(args.at(2)).arg(size);
        if (!QDir().mkpath(folder) || !image.save(folder + QStringLiteral("/corvantimble.png"))) {
            err << "render-icons: cannot write into " << folder << '\n';
            return 2;
        }
    }
    return 0;
}
