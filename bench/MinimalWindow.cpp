// The yardstick for the program's start: an empty window of the same size, built with the
// same compiler, flags and Qt, ending after its first paint in the same way.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(644, 390);
    window.show();
    return QApplication::exec();
}
