/*
 * Paints push buttons from picture faces, chosen per paint by state in currentFace, with an
 * optional raised edge, a focus ring and text. setFaces reads each distinct path once into a
 * shared CSkinImage, whose pixels are decoded when first painted. A shape picture is turned into a
 * mask made of runs of non-white pixels. One application-wide event filter, installed by the first
 * button built, clears a window's keyboard-focus mark on any mouse press, so that focus rings show
 * only while the user moves by keyboard.
 */
#include "controls/skin_button.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QStyleOptionButton>

#include <utility>
#include <vector>

#include "controls/skin_image.h"
#include "controls/skin_resources.h"

namespace {


// Clears a window's keyboard-focus mark at a mouse press in it, so that focus rings show only
// to the user who moves with the keyboard.
class MouseHidesFocusRings : public QObject {
public:
    using QObject::QObject;
    // Returning false lets the press go on to its target. The focused widget is repainted so that
    // its ring disappears at once.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
            QWidget* window = static_cast<QWidget*>(watched)->window();
            if (window->testAttribute(Qt::WA_KeyboardFocusChange)) {
                window->setAttribute(Qt::WA_KeyboardFocusChange, false);
                if (QWidget* focused = window->focusWidget())
                    focused->update();
            }
        }
        return false;
    }
};

void watchMousePresses()
{
    // One watcher is kept per process, parented to the application. When no application exists
    // yet, a later button's constructor tries again.
    static QObject* watcher = nullptr;
    if (watcher == nullptr && QCoreApplication::instance() != nullptr) {
        watcher = new MouseHidesFocusRings(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(watcher);
    }
}

// The shape with depth pixels taken off its edge all round.
QRegion eroded(const QRegion& shape, int depth)
{
    QRegion inner = shape;
    // A pixel survives only if the pixels depth away left, right, up and down are all in the
    // shape. A 10 by 10 rectangle eroded by 1 becomes 8 by 8 at (1,1).
    for (const QPoint shift : {QPoint(depth, 0), QPoint(-depth, 0), QPoint(0, depth), QPoint(0, -depth)})
        inner &= shape.translated(shift);
    return inner;
}

}  // namespace

CSkinButton::CSkinButton(QWidget* parent) : QPushButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFlat(true);
    watchMousePresses();
}

bool CSkinButton::showsFocusRing() const
{
    return hasFocus() && isEnabled() && window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void CSkinButton::focusInEvent(QFocusEvent* event)
{
    // Tab enters a group of radios at the one chosen, as in any dialog.
    const bool byTab = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    // Focus moves to the checked sibling, and the return skips the base handler, so this unchecked
    // radio never shows focus itself. A checked radio, or any button entered by mouse, keeps the
    // focus.
    if (byTab && isCheckable() && autoExclusive() && !isChecked() && parentWidget() != nullptr)
        for (auto* sibling : parentWidget()->findChildren<CSkinButton*>(Qt::FindDirectChildrenOnly))
            if (sibling != this && sibling->autoExclusive() && sibling->isChecked() && sibling->isVisible() &&
                sibling->isEnabled()) {
                sibling->setFocus(event->reason());
                return;
            }
    QPushButton::focusInEvent(event);
    // Repaints so that the focus ring appears or goes.
    update();
}

void CSkinButton::focusOutEvent(QFocusEvent* event)
{
    QPushButton::focusOutEvent(event);
    update();
}

void CSkinButton::setFaces(const QString& normal, const QString& pressed, const QString& hover,
                           const QString& disabled, const QString& focused, const QString& shape, int style,
                           bool drawEdge, int focusInset)
{
    std::vector<std::pair<QString, std::shared_ptr<const CSkinImage>>> read;
    // Repeated paths return the same shared image. A failed load is cached as null, so that file
    // is not read again.
    auto face = [&read](const QString& path) -> std::shared_ptr<const CSkinImage> {
        if (path.isEmpty())
            return nullptr;
        for (const auto& [source, image] : read)
            if (source == path)
                return image;
        auto image = std::make_shared<CSkinImage>();
        if (image->loadFile(path) == 0)
            image.reset();
        read.emplace_back(path, image);
        return image;
    };
    faces_[Normal] = face(normal);
    faces_[Pressed] = face(pressed);
    faces_[Hover] = face(hover);
    faces_[Focused] = face(focused);
    // An empty disabled path reuses the normal path, which the cache turns into the very same
    // image.
    faces_[Disabled] = face(disabled.isEmpty() ? normal : disabled);
    // Any value with the 0x8000 bit set becomes 0, and values above 1 become 2. For example, 5
    // gives 2 and 1 stays 1.
    style = (style & 0x8000) != 0 ? 0 : (style > 1 ? 2 : style);
    drawEdge_ = drawEdge;
    focusInset_ = (focusInset & 0x8000) != 0 ? 0 : focusInset;
    // The shape is decoded at once, unlike the faces, because the mask and size must exist before
    // the first paint.
    if (!shape.isEmpty())
        applyShape(CSkinImage::decode(shape), style);
    update();
}

void CSkinButton::setFaceResources(int normal, int pressed, int hover, int disabled, int focused, int shape,
                                   int style, bool drawEdge, int focusInset)
{
    // An id of 0 or less gives an empty path, which leaves that face out.
    auto path = [](int id) { return id > 0 ? skin_resources::bitmapPath(id) : QString(); };
    setFaces(path(normal), path(pressed), path(hover), path(disabled), path(focused), path(shape), style, drawEdge,
             focusInset);
}

void CSkinButton::setFacePair(const QString& normal, const QString& highlighted)
{
    // The highlighted picture serves as the pressed, hover and disabled faces; there is no focused
    // face and no shape.
    setFaces(normal, highlighted, highlighted, highlighted, QString(), QString());
}

void CSkinButton::setTextColor(const QColor& color)
{
    textColor_ = color;
    update();
}

void CSkinButton::setLeftAligned(bool left)
{
    leftAligned_ = left;
    update();
}

QRegion CSkinButton::shapeRegion(const QImage& shape)
{
    QRegion region;
    const QImage image = shape.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int x = 0;
        while (x < image.width()) {
            // Alpha is ignored, and runs of non-white pixels become one-pixel-tall rectangles. The
            // row white, black, black, white, black gives (1,y,2,1) and (4,y,1,1).
            while (x < image.width() && (row[x] & 0xFFFFFFu) == 0xFFFFFFu)
                ++x;
            const int start = x;
            while (x < image.width() && (row[x] & 0xFFFFFFu) != 0xFFFFFFu)
                ++x;
            if (x > start)
                region += QRect(start, y, x - start, 1);
        }
    }
    return region;
}

void CSkinButton::applyShape(const QImage& shape, int style)
{
    if (shape.isNull())
        return;
    // Only style 0 takes the shape's size; other styles keep the current size and just mask it.
    if (style == 0)
        resize(shape.size());
    setMask(shapeRegion(shape));
}

bool CSkinButton::hasFace(Face face) const { return faces_[face] != nullptr && !faces_[face]->isNull(); }

CSkinButton::Face CSkinButton::currentFace() const
{
    // Disabled, pressed and normal do not fall back: a missing face gives FaceCount and a fill in
    // the button colour. Hover and focus fall through to the next state instead.
    auto present = [this](Face face) { return hasFace(face) ? face : FaceCount; };
    if (!isEnabled())
        return present(Disabled);
    if (isDown() || isChecked())
        return present(Pressed);
    if (mouseOver_ && hasFace(Hover))
        return Hover;
    if (hasFocus() && hasFace(Focused))
        return Focused;
    return present(Normal);
}

void CSkinButton::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const Face face = currentFace();
    // A picture whose header read well but whose pixels do not is no face either.
    const QPixmap picture = face == FaceCount ? QPixmap() : faces_[face]->pixmap();
    if (picture.isNull())
        painter.fillRect(rect(), palette().button());
    else
        painter.drawPixmap(0, 0, picture);

    const bool pressed = isEnabled() && (isDown() || isChecked());
    if (drawEdge_) {
        // Light top and left edges with dark bottom and right edges look raised; pressing swaps
        // them so the button looks sunk.
        painter.setPen(pressed ? palette().dark().color() : palette().light().color());
        painter.drawLine(0, 0, width() - 1, 0);
        painter.drawLine(0, 0, 0, height() - 1);
        painter.setPen(pressed ? palette().light().color() : palette().dark().color());
        painter.drawLine(width() - 1, 0, width() - 1, height() - 1);
        painter.drawLine(0, height() - 1, width() - 1, height() - 1);
    }
    if (showsFocusRing()) {
        if (focusInset_ > 0) {
            QStyleOptionFocusRect option;
            option.initFrom(this);
            option.rect = rect().adjusted(focusInset_, focusInset_, -focusInset_, -focusInset_);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
        } else {
            // Dark and light together, inside the face's own edge, show on any picture.
            const QRegion shape = mask().isEmpty() ? QRegion(rect()) : mask();
            const QRegion dark = eroded(shape, 1).subtracted(eroded(shape, 3));
            const QRegion light = eroded(shape, 3).subtracted(eroded(shape, 4));
            for (const QRect& part : dark)
                painter.fillRect(part, QColor(20, 20, 20));
            for (const QRect& part : light)
                painter.fillRect(part, Qt::white);
        }
    }

    QString words = text();
    if (face == FaceCount && words.isEmpty()) {
        // Without its picture a button whose words are in the picture would be invisible: it
        // shows its caption in a plain frame instead, so the wizard can still be used.
        words = property("caption").toString();
        if (!words.isEmpty() && !drawEdge_) {
            painter.setPen(palette().color(QPalette::Dark));
            painter.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }
    if (words.isEmpty())
        return;
    // The text keeps focusInset_ plus 2 pixels clear on each side. An inset of 3, for example,
    // leaves 5 pixels.
    QRect textRect = rect().adjusted(focusInset_ + 2, 0, -(focusInset_ + 2), 0);
    const int flags = Qt::TextSingleLine | Qt::AlignVCenter | (leftAligned_ ? Qt::AlignLeft : Qt::AlignHCenter);
    // Disabled text is embossed: a light copy is drawn in place, then the disabled colour is drawn
    // one pixel up and left.
    if (!isEnabled()) {
        painter.setPen(palette().color(QPalette::Light));
        painter.drawText(textRect, flags, words);
        painter.setPen(palette().color(QPalette::Disabled, QPalette::WindowText));
        painter.drawText(textRect.translated(-1, -1), flags, words);
        return;
    }
    // Pressed text moves one pixel down and right, to follow the sunk face.
    if (pressed)
        textRect.translate(1, 1);
    painter.setPen(textColor_);
    painter.drawText(textRect, flags, words);
}

void CSkinButton::enterEvent(QEnterEvent* event)
{
    // mouseOver_ is what lets currentFace pick the Hover face.
    mouseOver_ = true;
    update();
    QPushButton::enterEvent(event);
}

void CSkinButton::leaveEvent(QEvent* event)
{
    mouseOver_ = false;
    update();
    QPushButton::leaveEvent(event);
}
