#include "app/form1.h"
#include "app/start.h"

#include <QApplication>

#include <memory>

int main(int argc, char *argv[])
{
    const std::unique_ptr<QApplication> app = StartApplication(argc, argv);
    TForm1 form;
    Form1 = &form;
    form.show();
    const int status = app->exec();
    Form1 = nullptr;
    return status;
}
