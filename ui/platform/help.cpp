#include "ui/platform/help.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QVariant>
#include <QWidget>

#include "ui/platform/fields.h"
#include "ui/platform/platform.h"

namespace wfold {

namespace {
const char* const kHelpContextProperty = "helpContext";
}  // namespace

void SetHelpContext(QObject* object, int context) {
    object->setProperty(kHelpContextProperty, context);
}

int HelpContextOf(const QObject* object) {
    return object ? object->property(kHelpContextProperty).toInt() : 0;
}

int HelpContextFor(const QWidget* focused, const QWidget* form) {
    for (const QWidget* w = focused; w; w = w->parentWidget()) {
        if (const int context = HelpContextOf(w)) return context;
        if (w == form) break;
    }
    return HelpContextOf(form);
}

void ShowHelpTopic(HelpSystem* help, int context) {
    if (help) help->WinHelp(kHelpFile, HELP_CONTEXT, static_cast<unsigned long>(context));
}

namespace {

// Watches every key press of the application for F1 on the form or a widget inside it, before any
// of them sees the key: a field that takes every key it is given, or a form not yet active, still
// gives F1 to the help.
class HelpKeyFilter : public QObject {
public:
    HelpKeyFilter(QWidget* form, std::function<int(const QWidget*)> contextOf, std::function<void(int)> show)
        : QObject(form), form_(form), contextOf_(std::move(contextOf)), show_(std::move(show)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F1 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr || (widget != form_ && !form_->isAncestorOf(widget))) return false;
        event->accept();
        show_(contextOf_(widget));
        return true;
    }

private:
    QWidget* form_;
    std::function<int(const QWidget*)> contextOf_;
    std::function<void(int)> show_;
};

}  // namespace

void InstallHelpKey(QWidget* form, std::function<int(const QWidget* pressedOn)> contextOf,
                    std::function<void(int context)> show) {
    for (QComboBox* box : form->findChildren<QComboBox*>())
        OnF1InDropDown(box, [box, contextOf, show] { show(contextOf(box)); });
    QCoreApplication::instance()->installEventFilter(new HelpKeyFilter(form, std::move(contextOf), std::move(show)));
}

}  // namespace wfold
