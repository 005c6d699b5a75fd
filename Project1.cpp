#include <cstdio>
#include <cstdlib>
#include <memory>

#include <QCoreApplication>
#include <QPointer>

#include "AfterFirstPaint.h"
#include "AudioModuleOutput.h"
#include "ClockRandom.h"
#include "DesktopLinkOpener.h"
#include "Fonts.h"
#include "Pictures.h"
#include "Skin.h"
#include "SkinFrame.h"
#include "SotoskopApplication.h"
#include "Unit1.h"

int main(int /*argc*/, char** argv) {
    // The window's pixels are designed at 96 dots per inch and are never scaled, whatever the
    // user's scale settings.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qputenv("QT_SCALE_FACTOR", "1");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    qputenv("QT_FONT_DPI", "96");
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi);

    // The program takes no command line, not even the toolkit's own options.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    SotoskopApplication app(qtArgc, qtArgv);
    // Ties the window to its menu entry where the window system asks for it (Wayland).
    SotoskopApplication::setDesktopFileName(QStringLiteral("example.kedr.Sotoskop"));
    // The PNG twin of the application icon: its reader is built in, where the icon format's
    // would be loaded as a plugin before the window can show.
    SotoskopApplication::setWindowIcon(
        QIcon(QPixmap::fromImage(readPicture(QStringLiteral(":/media/icons/app.png"), "PNG"))));
    loadBuiltinFonts();
    Skin::apply(app);

    DesktopLinkOpener opener;
    auto sound = std::make_unique<AudioModuleOutput>();
    AudioModuleOutput* audio = sound.get();
    Tf* f = new Tf({.sound = std::move(sound),
                    .opener = &opener,
                    .random = std::make_unique<ClockRandom>(),
                    .errors = &app});
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->show();
    // The sound stack loads while the user reads the window, in time for the first key.
    // Without it the program is silent, as on a machine without a sound device; only whoever
    // started it from a terminal is told why.
    afterFirstPaint(f, [audio] {
        if (const Status loaded = audio->load(); !loaded) {
            qWarning("%s", loaded.message().c_str());
        }
    });
    QPointer<Tf> window(f);
    const int code = SotoskopApplication::exec();
    // The window goes first, so that a sound still playing stops before its data goes.
    delete window.data();
    // Qt's Wayland client can deadlock at exit, joining its event thread while it takes the
    // display down. The program keeps nothing to save, so there it ends without that step.
    if (!SkinFrame::placesOwnWindow()) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}
