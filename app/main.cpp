#include "app/argument_text.h"
#include "app/command_line.h"
#include "app/exit_status.h"
#include "app/form1.h"
#include "app/map_export.h"
#include "app/start.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

// The status of a text printed in full on stdout.
int Printed(const QString &text)
{
    std::fputs(qPrintable(text), stdout);
    return static_cast<int>(std::fflush(stdout) == 0 ? ExitStatus::Success : ExitStatus::Failure);
}

} // namespace

int main(int argc, char *argv[])
{
    // The command line is read before Qt looks for a display: help, the version and exports
    // need none.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(ArgumentText(QByteArray(argv[i])));
    const CommandLine line = ParseCommandLine(arguments);
    switch (line.action) {
    case CommandAction::PrintHelp:
        return Printed(HelpText());
    case CommandAction::PrintVersion:
        return Printed(VersionText());
    case CommandAction::UsageError:
        std::fprintf(stderr, "fieldmap: %s; see 'fieldmap --help'\n",
            Printable(line.error).toUtf8().constData());
        return static_cast<int>(ExitStatus::UsageError);
    case CommandAction::Export:
        return static_cast<int>(ExportMap(line));
    case CommandAction::ShowWindow:
        break;
    }

    const std::unique_ptr<QApplication> app = StartApplication(argc, argv);
    auto form = std::make_unique<TForm1>();
    Form1 = form.get();
    form->show();
    const int status = app->exec();
    Form1 = nullptr;
    form.reset();
    if (QGuiApplication::platformName() == QLatin1String("wayland")) {
        // Qt 6.4's Wayland client can hang for good in its teardown when the compositor's
        // answers to the window's destruction arrive during it: one of its event threads waits
        // in wl_display_read_events for a read that the other one, told to quit, never takes.
        // Letting the event loop run a little longer takes those answers in first.
        QEventLoop drain;
        QTimer::singleShot(50, &drain, &QEventLoop::quit);
        drain.exec();
    }
    return status;
}
