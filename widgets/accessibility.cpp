#include "widgets/accessibility.h"

#include "widgets/announcer.h"
#include "widgets/form.h"
#include "widgets/paint_box.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

class FormAccessible : public QAccessibleWidget
{
public:
    explicit FormAccessible(QWidget *form) : QAccessibleWidget(form, QAccessible::Window) { }

    // Qt's own looks through the children in the order they were made, and so finds the drawing
    // area, made first, under the buttons.
    QAccessibleInterface *childAt(int x, int y) const override
    {
        QWidget *child = widget()->childAt(widget()->mapFromGlobal(QPoint(x, y)));
        while (child && child->parentWidget() != widget())
            child = child->parentWidget();
        return child ? QAccessible::queryAccessibleInterface(child) : nullptr;
    }
};

QAccessibleInterface *Describe(const QString &, QObject *object)
{
    if (auto *form = qobject_cast<TForm *>(object); form && form->isWindow())
        return new FormAccessible(form);
    if (auto *box = qobject_cast<TPaintBox *>(object))
        return new QAccessibleWidget(box, QAccessible::Graphic);
    if (auto *announcer = qobject_cast<TAnnouncer *>(object))
        return new QAccessibleWidget(announcer, QAccessible::Notification);
    return nullptr;
}

} // namespace

void InstallAccessibility()
{
    QAccessible::installFactory(Describe);
}
