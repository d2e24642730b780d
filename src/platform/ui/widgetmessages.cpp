// QMessageBox behind the message sink interface.

#include "platform/ui/widgetmessages.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace vellumix {

// Shows a message as a modal box and turns the pressed button back into an answer of the sink
// interface. The requested button set becomes a list of choices, and that one list then drives the
// captions, the default button, the Esc button and the translation of the result.
WidgetMessageSink::WidgetMessageSink(QWidget *parent) : m_parent(parent) {}

MessageSink::Answer WidgetMessageSink::show(const QString &text, const QString &caption, Icon icon,
                                            Buttons buttons)
{
    // The QPointer turns null once the parent widget is destroyed, so a late message falls back to
    // the active window.
    QMessageBox box(m_parent ? m_parent.data() : QApplication::activeWindow());
    box.setWindowTitle(caption);
    box.setText(text);
    switch (icon) {
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    struct Choice
    {
        QMessageBox::StandardButton button;
        QString text;
        Answer answer;
    };
    QList<Choice> choices;
    // Each case must fill the list: the default button below is taken from its first entry.
    switch (buttons) {
    case Buttons::Ok:
        choices = {{QMessageBox::Ok, u"ОК"_s, Answer::Ok}};
        break;
    case Buttons::OkCancel:
        choices = {{QMessageBox::Ok, u"ОК"_s, Answer::Ok},
                   {QMessageBox::Cancel, u"Отмена"_s, Answer::Cancel}};
        break;
    case Buttons::YesNo:
        choices = {{QMessageBox::Yes, u"Да"_s, Answer::Yes}, {QMessageBox::No, u"Нет"_s, Answer::No}};
        break;
    case Buttons::YesNoCancel:
        choices = {{QMessageBox::Yes, u"Да"_s, Answer::Yes},
                   {QMessageBox::No, u"Нет"_s, Answer::No},
                   {QMessageBox::Cancel, u"Отмена"_s, Answer::Cancel}};
        break;
    }
    // addButton creates the standard button with Qt's own caption, which is then replaced by ours.
    for (const Choice &c : choices)
        box.addButton(c.button)->setText(c.text);
    box.setDefaultButton(choices.first().button);
    // Esc gives the safe answer, as closing the box does.
    const Answer safe = safeAnswer(buttons);
    for (const Choice &c : choices) {
        if (c.answer == safe)
            box.setEscapeButton(c.button);
    }
    const int result = box.exec();
    for (const Choice &c : choices) {
        // exec returns the StandardButton value of the pressed button, so it compares directly
        // with the choice.
        if (result == c.button)
            return c.answer;
    }
    return safe;
}

} // namespace vellumix
