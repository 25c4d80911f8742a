// A second yardstick for start_to_screen: a plain Qt widget program showing a window of the
// program's size with two push buttons captioned as the program's are, titled "Buttons". Its
// start is what Qt itself takes for a first frame with text (fonts, shaping, the style's
// buttons), with nothing of the program's own.
#include <QApplication>
#include <QPushButton>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Buttons");
    window.resize(482, 378);
    auto *button1 = new QPushButton("Button1", &window);
    button1->setGeometry(48, 16, 75, 25);
    auto *button2 = new QPushButton("Button2", &window);
    button2->setGeometry(144, 16, 75, 25);
    button1->setFocus();
    window.show();
    return app.exec();
}
