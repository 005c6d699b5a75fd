#include <benchmark/benchmark.h>

#include <memory>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include "Fonts.h"
#include "LinkOpener.h"
#include "RandomSource.h"
#include "Skin.h"
#include "SotoskopApplication.h"
#include "SoundOutput.h"
#include "Unit1.h"

namespace {

class NoOpener : public LinkOpener {
  public:
    bool open(const QString&) override { return true; }
};

// The same banners every run; a new one each time one is asked for.
class SteppingRandom : public RandomSource {
  public:
    void randomize() override {}
    int random(int bound) override { return ++m_next % bound; }

  private:
    int m_next = 0;
};

Tf* g_window = nullptr;
QLineEdit* g_edit = nullptr;
QLabel* g_phone = nullptr;

void sendKey(Qt::Key key, const QString& text) {
    QTest::sendKeyEvent(QTest::Click, g_edit, key, text, Qt::NoModifier);
}

// One keystroke as the user makes it, up to the repainted window: the last digit of a number
// (a found number fills the whole panel), then Backspace (the panel falls back to the
// invalid-number message), and so on in turn.
void BM_Keystroke(benchmark::State& state) {
    QLineEdit* edit = g_edit;
    edit->setText(QStringLiteral("912345678"));
    g_window->repaint();
    bool digit = true;
    for (auto _ : state) {
        if (digit) {
            sendKey(Qt::Key_9, QStringLiteral("9"));
        } else {
            sendKey(Qt::Key_Backspace, QString());
        }
        g_window->repaint();
        digit = !digit;
    }
    if (g_phone->text().isEmpty() || edit->text().size() < 9) {
        state.SkipWithError("the keystrokes did not reach the window");
    }
}
BENCHMARK(BM_Keystroke)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // As the program starts, on the offscreen platform unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qputenv("QT_FONT_DPI", "96");
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi);
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    SotoskopApplication app(qtArgc, qtArgv);
    loadBuiltinFonts();
    Skin::apply(app);

    NoOpener opener;
    Tf window({.sound = std::make_unique<NoSoundDevice>(),
               .opener = &opener,
               .random = std::make_unique<SteppingRandom>(),
               .errors = &app});
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        return 1;
    }
    window.activateWindow();
    window.loadDirectory();
    g_window = &window;
    g_edit = window.findChild<QLineEdit*>(QStringLiteral("edtPhone"));
    g_phone = window.findChild<QLabel*>(QStringLiteral("lblPhone"));

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
