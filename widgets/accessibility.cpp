/*
 * Describes forms, buttons, paint boxes and announcers to Qt's accessibility layer. A factory
 * picks the description for an object Qt asks about; a window form lists its child widgets from
 * the top of the stack down, with one made-up bar in place of its buttons. The form's description
 * registers that bar with Qt and holds only its id, and a button finds the bar through its form's
 * description, so walking up and walking down meet in the same tree. Child lists are built anew on
 * each call and so follow changes in the stack.
 */
#include "widgets/accessibility.h"

#include "widgets/announcer.h"
#include "widgets/button.h"
#include "widgets/form.h"
#include "widgets/paint_box.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>

#include <utility>

namespace {

// The form's own buttons, top-most first.
QList<TButton *> ButtonsOf(const TForm *form)
{
    QList<TButton *> buttons;
    if (!form)
        return buttons;
    const QObjectList &children = form->children();
    // Qt keeps child widgets in stacking order, the top-most last, so the walk runs backwards.
    for (auto child = children.crbegin(); child != children.crend(); ++child) {
        if (auto *button = qobject_cast<TButton *>(*child))
            buttons.append(button);
    }
    return buttons;
}

// The first of the children, top-most first, that lies under the point: a container only where
// one of its own children does, as a screen reader's walk for the object under the pointer
// decides.
QAccessibleInterface *ChildAt(const QAccessibleInterface &parent, int x, int y)
{
    for (int i = 0; i < parent.childCount(); ++i) {
        QAccessibleInterface *child = parent.child(i);
        if (!child || !child->isValid() || child->state().invisible)
            continue;
        // A container's own bounds don't count: a point in the gap between two buttons lies in the
        // bar's rect but on neither button, so the bar is passed over and the walk goes on to the
        // widget beneath. The direct child is returned, not the deepest one; the caller descends
        // step by step.
        if (child->childCount() > 0 ? ChildAt(*child, x, y) != nullptr
                                    : child->rect().contains(x, y))
            return child;
    }
    return nullptr;
}

// A bar that holds no widget of its own: its children are the form's buttons.
class ButtonBarInterface final : public QAccessibleInterface
{
public:
    explicit ButtonBarInterface(TForm *form) : form(form) { }

    bool isValid() const override { return !form.isNull(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return form ? form->windowHandle() : nullptr; }

    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(form.data());
    }
    QAccessibleInterface *child(int index) const override
    {
        const QList<TButton *> buttons = ButtonsOf(form);
        return index >= 0 && index < buttons.size()
            ? QAccessible::queryAccessibleInterface(buttons[index])
            : nullptr;
    }
    int childCount() const override { return int(ButtonsOf(form).size()); }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // Anything but a TButton casts to null, which the list never holds, so indexOf() gives -1.
        return child ? int(ButtonsOf(form).indexOf(qobject_cast<TButton *>(child->object()))) : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override { return ChildAt(*this, x, y); }
    QAccessibleInterface *focusChild() const override
    {
        // focusWidget() can still name a button while the window is inactive, hence the hasFocus()
        // test; the parent test drops a button nested deeper, which the bar doesn't list.
        auto *focused = form ? qobject_cast<TButton *>(form->focusWidget()) : nullptr;
        return focused && focused->hasFocus() && focused->parentWidget() == form
            ? QAccessible::queryAccessibleInterface(focused)
            : nullptr;
    }

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && form ? form->ButtonBarName() : QString();
    }
    void setText(QAccessible::Text, const QString &) override { }

    // The bounds of its shown buttons, in screen coordinates.
    QRect rect() const override
    {
        // Starts null, which the union ignores, and stays null when no button is shown.
        QRect bounds;
        for (const TButton *button : ButtonsOf(form)) {
            if (button->isVisible())
                bounds |= QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
        }
        return bounds;
    }
    QAccessible::Role role() const override { return QAccessible::ToolBar; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = !form || !form->isVisible();
        return state;
    }

private:
    // Turns null by itself when the form is destroyed.
    QPointer<TForm> form;
};

class FormAccessible final : public QAccessibleWidget
{
public:
    // The bar has no object of its own for Qt to follow: Qt's registry keeps it while the
    // form's description lives.
    explicit FormAccessible(TForm *form)
        : QAccessibleWidget(form, QAccessible::Window),
          barId(QAccessible::registerAccessibleInterface(new ButtonBarInterface(form)))
    {
    }
    // The registry owns the bar, so it is deleted through its id, not directly.
    ~FormAccessible() override { QAccessible::deleteAccessibleInterface(barId); }

    QAccessibleInterface *Bar() const { return QAccessible::accessibleInterface(barId); }

    // The widgets on the form, top-most first, with the buttons as one bar where the top-most
    // of them lies in the stack.
    QAccessibleInterface *child(int index) const override
    {
        const QList<QAccessibleInterface *> all = Children();
        return index >= 0 && index < all.size() ? all[index] : nullptr;
    }
    int childCount() const override { return int(Children().size()); }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // Compares addresses, which works because Qt hands out the same description for an object
        // while that one lives.
        return int(Children().indexOf(const_cast<QAccessibleInterface *>(child)));
    }
    QAccessibleInterface *childAt(int x, int y) const override { return ChildAt(*this, x, y); }

private:
    QList<QAccessibleInterface *> Children() const
    {
        QList<QAccessibleInterface *> all;
        const QObjectList &children = widget()->children();
        bool barListed = false;
        for (auto object = children.crbegin(); object != children.crend(); ++object) {
            auto *child = qobject_cast<QWidget *>(*object);
            if (!child || child->isWindow())
                continue;
            if (qobject_cast<TButton *>(child)) {
                // exchange() returns the old value, so only the first button met adds the bar:
                // announcer, second, first, box gives announcer, bar, box.
                if (!std::exchange(barListed, true))
                    all.append(Bar());
            } else if (QAccessibleInterface *face = QAccessible::queryAccessibleInterface(child)) {
                all.append(face);
            }
        }
        return all;
    }

    QAccessible::Id barId;
};

QAccessibleInterface *BarOf(TForm *form)
{
    // The cast fails, and so gives no bar, for a form inside another widget, which Describe()
    // leaves to Qt.
    auto *face = dynamic_cast<FormAccessible *>(QAccessible::queryAccessibleInterface(form));
    return face ? face->Bar() : nullptr;
}

class ButtonAccessible final : public QAccessibleWidget
{
public:
    explicit ButtonAccessible(TButton *button) : QAccessibleWidget(button, QAccessible::Button) { }

    // Its form's bar, for a button on a form.
    QAccessibleInterface *parent() const override
    {
        QAccessibleInterface *bar = BarOf(qobject_cast<TForm *>(widget()->parentWidget()));
        return bar ? bar : QAccessibleWidget::parent();
    }

    QString text(QAccessible::Text t) const override
    {
        // A name set on the widget wins; else the caption serves without its shortcut mark,
        // "&Save" as "Save".
        QString text = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && text.isEmpty())
            text = Button()->text().remove(QLatin1Char('&'));
        return text;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.pressed = Button()->isDown();
        return state;
    }

    QStringList actionNames() const override
    {
        return QStringList(pressAction()) + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &name) override
    {
        // As Qt's own: the button is shown pressed for a moment, then clicked (if enabled).
        if (name == pressAction())
            Button()->animateClick();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    TButton *Button() const { return static_cast<TButton *>(widget()); }
};

QAccessibleInterface *Describe(const QString &, QObject *object)
{
    if (auto *form = qobject_cast<TForm *>(object); form && form->isWindow())
        return new FormAccessible(form);
    if (auto *button = qobject_cast<TButton *>(object))
        return new ButtonAccessible(button);
    if (auto *box = qobject_cast<TPaintBox *>(object))
        return new QAccessibleWidget(box, QAccessible::Graphic);
    if (auto *announcer = qobject_cast<Announcer *>(object))
        return new QAccessibleWidget(announcer, QAccessible::Notification);
    // Null lets Qt fall back on its own description.
    return nullptr;
}

} // namespace

void InstallAccessibility()
{
    // Qt keeps a description once made, so a widget described before this call would keep the
    // plain one.
    QAccessible::installFactory(Describe);
}

QAccessibleInterface *ButtonBarAccessible(TForm *form)
{
    // Looking up the form's description would create it, so nothing is looked up while no client
    // is active.
    return QAccessible::isActive() ? BarOf(form) : nullptr;
}
