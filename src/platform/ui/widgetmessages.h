#pragma once
// The application's message sink: modal QMessageBox with Russian button texts.

#include "platform/messages.h"

#include <QPointer>
#include <QWidget>

namespace vellumix {

class WidgetMessageSink final : public MessageSink
{
public:
    // Boxes are centred over parent, or over the active window when parent is null.
    explicit WidgetMessageSink(QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(WidgetMessageSink)

    Answer show(const QString &text, const QString &caption, Icon icon, Buttons buttons) override;
    void setParent(QWidget *parent) { m_parent = parent; }

private:
    QPointer<QWidget> m_parent;
};

} // namespace vellumix
