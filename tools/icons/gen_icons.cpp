// Writes the program's logo as PNG files for the desktop's icon theme:
//   gen_icons <output folder> <size>...   writes <folder>/<size>x<size>/apps/tqsl.png
#include "shell/ShellArt.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>

#include <cstdio>

// Every size is checked just before its own file is written, so a bad size after good ones leaves
// the earlier PNGs in place. Exit code 2 means bad arguments and 1 means a failed write.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() < 2) {
        std::fputs("usage: gen_icons <output folder> <size>...\n", stderr);
        return 2;
    }
    for (const QString& text : args.mid(1)) {
        bool ok = false;
        const int size = text.toInt(&ok);
        if (!ok || size < 16) {
            std::fprintf(stderr, "bad size: %s\n", qPrintable(text));
            return 2;
        }
        // The %2 placeholder appears twice, so one arg() fills both. For folder "out" and size 48
        // the result is out/48x48/apps.
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(args[0]).arg(size);
        const QString file = folder + QStringLiteral("/tqsl.png");
        // mkpath creates any missing parents and also succeeds when the folder already exists. If
        // it fails, the short-circuit skips drawing the logo.
        if (!QDir().mkpath(folder) || !LogoPicture(size).save(file, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
