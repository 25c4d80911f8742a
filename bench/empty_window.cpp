// What start_to_screen measures the program's start against: a plain Qt widget program that
// shows an empty window, titled "Empty", of the size of the program's window.
#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Empty");
    window.resize(482, 378);
    window.show();
    return app.exec();
}
