#include "app/start.h"

#include "app/client_size.h"
#include "app/exit_status.h"
#include "widgets/accessibility.h"

#include <QApplication>
#include <QByteArray>
#include <QIcon>
#include <QList>

#include <algorithm>
#include <cmath>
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
    std::_Exit(static_cast<int>(ExitStatus::Failure));
}

// Gives the windows the program's icon once the first of them has painted its first frame:
// loading the icon (Qt's SVG icon engine) and rendering it for the window manager would otherwise
// come before that frame.
class IconAfterFirstPaint : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            // Set after the paint and its flush to the screen, which the repaint that sent this
            // event makes before it returns to the event loop.
            QCoreApplication::instance()->removeEventFilter(this);
            QMetaObject::invokeMethod(
                this,
                [this] {
                    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/fieldmap.svg")));
                    deleteLater();
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }
};

// The longest window side taken: X11 sizes and positions are 16-bit signed.
constexpr double MaxWindowSide = 32767;

// Why QT_SCALE_FACTOR cannot be used, or nothing where it is unset or fine. Qt reads it as a
// number and ignores it when it is not one; a number that is not finite, or that makes the
// window at its designed size shorter than a pixel or longer than MaxWindowSide on a side, gives
// no window and no message, and the program would wait for good. So the factor must be positive
// and, at 482x378, from 1/378 to 32767/482 (about 0.0027 to 67.98).
QString ScaleFactorProblem()
{
    const QByteArray text = qgetenv("QT_SCALE_FACTOR").trimmed();
    bool number = false;
    const double factor = text.toDouble(&number);
    if (!number)
        return QString();
    const double shorter = std::min(ClientSize.width(), ClientSize.height());
    const double longer = std::max(ClientSize.width(), ClientSize.height());
    if (std::isfinite(factor) && factor * shorter >= 1 && factor * longer <= MaxWindowSide)
        return QString();
    // The bounds as shown are rounded inwards, so that both of them are taken.
    return QStringLiteral("QT_SCALE_FACTOR=%1 leaves no usable window: give a factor from %2 to "
                          "%3, which makes the window from 1 to %4 pixels a side")
        .arg(QString::fromLocal8Bit(text))
        .arg(std::ceil(1e4 / shorter) / 1e4)
        .arg(std::floor(1e2 * MaxWindowSide / longer) / 1e2)
        .arg(MaxWindowSide);
}

} // namespace

std::unique_ptr<QApplication> StartApplication(int &argc, char **argv)
{
    const QString problem = ScaleFactorProblem();
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "fieldmap: %s\n", qPrintable(problem));
        std::exit(static_cast<int>(ExitStatus::Failure));
    }
    const QtMessageHandler previous = qInstallMessageHandler(HoldMessage);
    auto app = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previous);
    // The name of the desktop entry that a Wayland compositor matches the windows with.
    QGuiApplication::setDesktopFileName(QStringLiteral(FIELDMAP_APP_ID));
    for (const Message &message : std::as_const(heldMessages)) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        qt_message_output(message.type, context, message.text);
    }
    heldMessages.clear();
    app->installEventFilter(new IconAfterFirstPaint(app.get()));
    InstallAccessibility();
    return app;
}
