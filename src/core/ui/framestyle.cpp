// The application's style with the frame's repeated standard icons kept.

#include "core/ui/framestyle.h"

#include <QGuiApplication>
#include <QWidget>

namespace vellumix {

FrameStyle::FrameStyle() : QProxyStyle(nullptr) {}

FrameStyle::~FrameStyle() = default;

bool FrameStyle::isKept(StandardPixmap standardIcon)
{
    // Icons the style loads from its image files whatever the option says.
    switch (standardIcon) {
    case SP_ToolBarHorizontalExtensionButton:
    case SP_ToolBarVerticalExtensionButton:
    case SP_TitleBarNormalButton:
    case SP_TitleBarCloseButton:
    case SP_DockWidgetCloseButton:
        return true;
    default:
        return false;
    }
}

QIcon FrameStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option,
                               const QWidget *widget) const
{
    if (!isKept(standardIcon))
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    // The arrows point the other way in a right-to-left layout.
    const bool rightToLeft = widget ? widget->isRightToLeft() : QGuiApplication::isRightToLeft();
    const int key = int(standardIcon) * 2 + (rightToLeft ? 1 : 0);
    auto it = m_kept.constFind(key);
    if (it == m_kept.constEnd())
        it = m_kept.insert(key, QProxyStyle::standardIcon(standardIcon, option, widget));
    return *it;
}

} // namespace vellumix
