#include <QGuiApplication>
#include <QStringList>
#include <QTextStream>

#include "MediaGenerator.h"

int main(int argc, char* argv[]) {
    // The generator never shows a window; the off-screen platform also keeps the output the
    // same whether or not a display is at hand.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);

    const QStringList args = QGuiApplication::arguments();
    if (args.size() != 2) {
        err << "usage: sotoskop-mediagen <resources-dir>\n";
        return 2;
    }
    mediagen::MediaGenerator generator(args.at(1));
    if (const Status status = generator.run(); !status) {
        err << "sotoskop-mediagen: " << QString::fromStdString(status.message()) << '\n';
        return 1;
    }
    QTextStream(stdout) << "sotoskop-mediagen: " << generator.writtenCount() << " of "
                        << generator.fileCount() << " files written, the rest unchanged\n";
    return 0;
}
