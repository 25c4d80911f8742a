#include "app/start.h"

#include <QApplication>
#include <QByteArray>
#include <QIcon>
#include <QList>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

struct Message
{
    QtMsgType type;
    QByteArray category;
    QString text;
};

// What Qt says while it looks for a display, held back until it is known whether one opened.
QList<Message> heldMessages;

void HoldMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type != QtFatalMsg) {
        heldMessages.append({ type, QByteArray(context.category), text });
        return;
    }
    QString reason;
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        reason = QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY is set");
    for (const Message &message : std::as_const(heldMessages)) {
        if (reason.isEmpty()
            && message.text.contains(QLatin1String("display"), Qt::CaseInsensitive))
            reason = message.text;
    }
    if (reason.isEmpty())
        reason = text.section(QLatin1Char('\n'), 0, 0);
    std::fprintf(stderr,
        "fieldmap: cannot open a display (%s); run it in a desktop session, or under "
        "an X server such as Xvfb with DISPLAY set\n",
        qPrintable(reason));
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace

std::unique_ptr<QApplication> StartApplication(int &argc, char **argv)
{
    const QtMessageHandler previous = qInstallMessageHandler(HoldMessage);
    auto app = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previous);
    // The icon of the windows, and the name of the desktop entry that a Wayland compositor
    // matches the windows with.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/fieldmap.svg")));
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.fieldmap.fieldmap"));
    for (const Message &message : std::as_const(heldMessages)) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        qt_message_output(message.type, context, message.text);
    }
    heldMessages.clear();
    return app;
}
