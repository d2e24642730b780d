// The application's style: the frame's standard icons kept and made when first needed, and over
// Fusion the bars and the tab frame filled instead of stroked.

#include "core/ui/framestyle.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QLinearGradient>
#include <QMainWindow>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace vellumix {

namespace {

// An icon that asks the base style for the real one the first time it is drawn or measured;
// copies of the icon share what was made.
class DeferredIconEngine final : public QIconEngine
{
public:
    struct Source
    {
        std::function<QIcon()> make;
        QIcon icon;
        bool made = false;
    };

    explicit DeferredIconEngine(std::shared_ptr<Source> source) : m_source(std::move(source)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // The size comes already multiplied by the scale.
        if (scale <= 1.0)
            return pixmap(size, mode, state);
        return icon().pixmap((QSizeF(size) / scale).toSize(), scale, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    QString iconName() override { return icon().name(); }
    // Not made for this: a style's standard icon of these kinds always exists.
    bool isNull() override { return m_source->made && m_source->icon.isNull(); }
    QString key() const override { return u"vellumix-deferred"_s; }
    QIconEngine *clone() const override { return new DeferredIconEngine(m_source); }

private:
    const QIcon &icon()
    {
        if (!m_source->made) {
            m_source->made = true;
            m_source->icon = m_source->make();
            m_source->make = nullptr;
        }
        return m_source->icon;
    }

    std::shared_ptr<Source> m_source;
};

// The bar extension arrow, a double chevron drawn at any size: the base style's comes from image
// files, and a bar cut short by a narrow window shows it on the first paint.
class ChevronIconEngine final : public QIconEngine
{
public:
    explicit ChevronIconEngine(Qt::ArrowType direction) : m_direction(direction) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const QSize size = actualSize(rect.size(), mode, state);
        if (size.width() < 4 || size.height() < 4)
            return;
        QColor ink = QGuiApplication::palette().color(
            mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active, QPalette::WindowText);
        ink.setAlpha(mode == QIcon::Disabled ? 90 : 200);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->translate(QRectF(rect).center());
        // Drawn pointing right in a box 8 wide and 5 high, then turned.
        const bool down = m_direction == Qt::DownArrow;
        const qreal w = down ? size.height() : size.width();
        const qreal h = down ? size.width() : size.height();
        if (down)
            painter->rotate(90);
        else if (m_direction == Qt::LeftArrow)
            painter->scale(-1, 1);
        painter->setPen(QPen(ink, qMax<qreal>(1.0, h * 0.19), Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        for (const qreal left : {0.1, 0.52}) {
            const qreal x = w * (left - 0.5);
            const QPointF points[3] = {{x, -h * 0.42}, {x + w * 0.34, 0}, {x, h * 0.42}};
            painter->drawPolyline(points, 3);
        }
        painter->restore();
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        QPixmap pixmap(actualSize(size, mode, state));
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, pixmap.rect(), mode, state);
        painter.end();
        pixmap.setDevicePixelRatio(scale);
        return pixmap;
    }
    // The base style's arrows are 8 by 5 (5 by 8 pointing down); the icon keeps that shape.
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const QSize shape = m_direction == Qt::DownArrow ? QSize(5, 8) : QSize(8, 5);
        return shape.scaled(size, Qt::KeepAspectRatio);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        QList<QSize> sizes;
        for (const int side : {8, 16, 32})
            sizes << actualSize(QSize(side, side), mode, state);
        return sizes;
    }
    QString key() const override { return u"vellumix-chevron"_s; }
    QIconEngine *clone() const override { return new ChevronIconEngine(m_direction); }

private:
    Qt::ArrowType m_direction;
};

// The opaque colour a share t of the way from one colour to the other.
QColor mixed(const QColor &from, const QColor &to, qreal t)
{
    auto mix = [t](float a, float b) { return float(a + (b - a) * t); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
                            mix(from.blueF(), to.blueF()));
}

// A translucent shade laid over a known ground, as one opaque colour: the raster engine fills an
// opaque rectangle itself, but blends a translucent one row by row.
QColor over(const QColor &shade, const QColor &ground)
{
    return mixed(ground, shade, shade.alphaF());
}

// A one-pixel line as a rectangle fill.
void fillLine(QPainter *painter, int x, int y, int w, int h, const QColor &color)
{
    if (w > 0 && h > 0)
        painter->fillRect(QRect(x, y, w, h), color);
}

void fillOutline(QPainter *painter, const QRect &r, const QColor &color)
{
    fillLine(painter, r.left(), r.top(), r.width(), 1, color);
    fillLine(painter, r.left(), r.bottom(), r.width(), 1, color);
    fillLine(painter, r.left(), r.top() + 1, 1, r.height() - 2, color);
    fillLine(painter, r.right(), r.top() + 1, 1, r.height() - 2, color);
}

// The shades Fusion draws its bevels with.
QColor lightShade()
{
    return {255, 255, 255, 90};
}
QColor darkShade()
{
    return {0, 0, 0, 60};
}
QColor innerContrastLine()
{
    return {255, 255, 255, 30};
}
QColor outlineOf(const QPalette &palette)
{
    return palette.window().color().darker(140);
}

// The bevel lines of a bar, across its gradient: which line (counted from the light side, or
// back from the other) takes which shade, by the bar's area and its place in its line of bars.
struct BevelLine
{
    bool fromEnd;
    int offset;
    bool light;
};
struct Bevel
{
    std::array<BevelLine, 3> lines;
    int count;
};

Bevel bevelOf(Qt::ToolBarArea area, QStyleOptionToolBar::ToolBarPosition position)
{
    using P = QStyleOptionToolBar::ToolBarPosition;
    constexpr BevelLine highlight{false, 0, true};
    constexpr BevelLine shadowLast{true, 0, false};
    constexpr BevelLine shadowFirst{false, 0, false};
    constexpr BevelLine highlightSecond{false, 1, true};
    // The last line of bars meets the content with a shadow and a light line.
    constexpr Bevel closing{{highlight, BevelLine{true, 1, false}, BevelLine{true, 0, true}}, 3};
    constexpr Bevel inner{{highlight, shadowLast}, 2};
    constexpr Bevel shadowBothEnds{{shadowFirst, highlightSecond, shadowLast}, 3};
    switch (area) {
    case Qt::TopToolBarArea:
        return position == P::OnlyOne || position == P::End ? closing : inner;
    case Qt::BottomToolBarArea:
        if (position == P::End)
            return shadowBothEnds;
        return position == P::Middle ? inner : closing;
    case Qt::LeftToolBarArea:
        if (position == P::End)
            return closing;
        return position == P::Middle ? inner : Bevel{{shadowLast}, 1};
    case Qt::RightToolBarArea:
        switch (position) {
        case P::OnlyOne:
            return {{shadowFirst, highlightSecond}, 2};
        case P::End:
            return shadowBothEnds;
        case P::Beginning:
            return {{highlight}, 1};
        default:
            return inner;
        }
    default:
        return {{}, 0};
    }
}

void drawBar(const QStyleOptionToolBar &bar, QPainter *painter)
{
    const QRect r = bar.rect;
    const bool across = bar.state & QStyle::State_Horizontal;
    const QColor window = bar.palette.window().color();
    const QColor light = window.lighter(104);
    // The ground fades from light to the window colour across the bar: down a horizontal one,
    // rightwards along a vertical one.
    const int lines = across ? r.height() : r.width();
    auto ground = [&](int line) { return mixed(light, window, lines > 1 ? qreal(line) / (lines - 1) : 0); };
    auto fillAcross = [&](int line, const QColor &color) {
        if (across)
            fillLine(painter, r.left(), r.top() + line, r.width(), 1, color);
        else
            fillLine(painter, r.left() + line, r.top(), 1, r.height(), color);
    };
    if (across) {
        // A few rows of spans only.
        QLinearGradient gradient(r.topLeft(), r.bottomLeft());
        gradient.setColorAt(0, light);
        gradient.setColorAt(1, window);
        painter->fillRect(r, gradient);
    } else {
        // A tall bar is filled column by column, each column one colour.
        for (int line = 0; line < lines; ++line)
            fillAcross(line, ground(line));
    }
    const Bevel bevels = bevelOf(bar.toolBarArea, bar.positionOfLine);
    for (int k = 0; k < bevels.count; ++k) {
        const BevelLine &bevel = bevels.lines[size_t(k)];
        const int line = bevel.fromEnd ? lines - 1 - bevel.offset : bevel.offset;
        if (line >= 0 && line < lines)
            fillAcross(line, over(bevel.light ? lightShade() : darkShade(), ground(line)));
    }
}

// Fusion's button colour: the palette's, a little lighter and less saturated.
QColor buttonColorOf(const QPalette &palette)
{
    QColor color = palette.button().color();
    color = color.lighter(100 + qMax(1, (180 - qGray(color.rgb())) / 6));
    color.setHsv(color.hue(), int(color.saturation() * 0.75), color.value());
    return color;
}

void drawTabFrame(const QStyleOption &option, QPainter *painter)
{
    const QRect r = option.rect;
    const QColor ground = buttonColorOf(option.palette).lighter(104);
    painter->fillRect(r.adjusted(0, 0, -1, -1), ground);
    // The outline spans the whole width and all rows but the last, which holds a faint shadow.
    const QRect outline(r.left(), r.top(), r.width(), r.height() - 1);
    fillOutline(painter, outline, outlineOf(option.palette));
    fillOutline(painter, outline.adjusted(1, 1, -1, -1), over(innerContrastLine(), ground));
    fillLine(painter, r.left(), r.bottom(), r.width(), 1, QColor(0, 0, 0, 15));
}

} // namespace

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

bool FrameStyle::drawsFrame() const
{
    return baseStyle()->name().compare(u"fusion"_s, Qt::CaseInsensitive) == 0;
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
    if (it == m_kept.constEnd() && (standardIcon == SP_ToolBarHorizontalExtensionButton ||
                                    standardIcon == SP_ToolBarVerticalExtensionButton)) {
        const Qt::ArrowType direction = standardIcon == SP_ToolBarVerticalExtensionButton ? Qt::DownArrow
                                        : rightToLeft                                     ? Qt::LeftArrow
                                                                                          : Qt::RightArrow;
        it = m_kept.insert(key, QIcon(new ChevronIconEngine(direction)));
    } else if (it == m_kept.constEnd()) {
        auto source = std::make_shared<DeferredIconEngine::Source>();
        // The icon is made later, perhaps after this widget or even this style is gone: only
        // the direction is kept, and the base style is watched.
        source->make = [base = QPointer<QStyle>(baseStyle()), standardIcon, rightToLeft] {
            if (!base)
                return QIcon();
            QWidget directed;
            directed.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
            return base->standardIcon(standardIcon, nullptr, &directed);
        };
        it = m_kept.insert(key, QIcon(new DeferredIconEngine(std::move(source))));
    }
    return *it;
}

void FrameStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                               const QWidget *widget) const
{
    if (element == PE_FrameTabWidget && drawsFrame()) {
        const auto *frame = qstyleoption_cast<const QStyleOptionTabWidgetFrame *>(option);
        // Only the frame the main window uses; other tab positions keep the base style's.
        if (frame && frame->shape == QTabBar::RoundedNorth) {
            painter->save();
            drawTabFrame(*option, painter);
            painter->restore();
            return;
        }
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void FrameStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                             const QWidget *widget) const
{
    if (element == CE_ToolBar && drawsFrame()) {
        const auto *bar = qstyleoption_cast<const QStyleOptionToolBar *>(option);
        // Fusion bevels only the bars of a main window; the others it leaves undrawn.
        if (bar && widget && qobject_cast<const QMainWindow *>(widget->parentWidget())) {
            painter->save();
            drawBar(*bar, painter);
            painter->restore();
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

} // namespace vellumix
