// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the program's SVG icons into the PNG sizes of the hicolor icon theme:
// render-icons OUTDIR SIZE:SVG... writes OUTDIR/NxN/apps/corvantimble.png for each size from
// the drawing given for it (the small sizes have drawings of their own).
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    QTextStream err(stderr);
    if (args.size() < 3) {
        err << "usage: render-icons OUTDIR SIZE:SVG...\n";
        return 1;
    }
    for (const QString &entry : args.mid(2)) {
        const qsizetype colon = entry.indexOf(QLatin1Char(':'));
        const int size = entry.left(colon).toInt();
        if (colon < 0 || size <= 0) {
            err << "render-icons: not SIZE:SVG: " << entry << '\n';
            return 1;
        }
        QSvgRenderer svg(entry.mid(colon + 1));
        if (!svg.isValid()) {
            err << "render-icons: cannot read " << entry.mid(colon + 1) << '\n';
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter);
        painter.end();
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(args.at(1)).arg(size);
        if (!QDir().mkpath(folder) || !image.save(folder + QStringLiteral("/corvantimble.png"))) {
            err << "render-icons: cannot write into " << folder << '\n';
            return 2;
        }
    }
    return 0;
}
