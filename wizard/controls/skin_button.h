#pragma once

#include <QColor>
#include <QPixmap>
#include <QPushButton>
#include <QRegion>

#include <array>
#include <memory>

class CSkinImage;

// A button drawn from pictures: a normal face, and pressed, hover, focused and disabled faces
// that may each be missing. Checkable buttons act as check boxes, auto-exclusive ones as radios;
// both show the pressed face while checked. A shape picture cuts the button to its non-white pixels.
class CSkinButton : public QPushButton {
    Q_OBJECT
public:
    enum Face { Normal, Pressed, Hover, Focused, Disabled, FaceCount };

    explicit CSkinButton(QWidget* parent = nullptr);

    // Paths in the order normal, pressed, hover, disabled, focused, shape; an empty path leaves
    // that face out, and a missing disabled face takes the normal one.
    void setFaces(const QString& normal, const QString& pressed, const QString& hover, const QString& disabled,
                  const QString& focused, const QString& shape, int style = 0, bool drawEdge = false,
                  int focusInset = 0);
    void setFaceResources(int normal, int pressed, int hover, int disabled, int focused, int shape, int style = 0,
                          bool drawEdge = false, int focusInset = 0);
    // The wizard's usual call: the _N picture as normal face, the _H picture for the three others.
    void setFacePair(const QString& normal, const QString& highlighted);

    void setTextColor(const QColor& color);
    void setLeftAligned(bool left);

    bool hasFace(Face face) const;
    bool mouseOver() const { return mouseOver_; }
    // The face that the next paint uses, FaceCount when the button-face colour is drawn instead.
    Face currentFace() const;

    // The pixels of a shape picture that are not white.
    static QRegion shapeRegion(const QImage& shape);

    // The button shows a focus ring: it has the focus and its window got there by keyboard. A
    // mouse press in the window hides the rings again, as desktop toolkits do.
    bool showsFocusRing() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void applyShape(const QImage& shape, int style);

    // Read when set, decoded when first painted: most buttons never show most of their faces.
    // Faces from one file share their picture.
    std::array<std::shared_ptr<const CSkinImage>, FaceCount> faces_;
    bool mouseOver_ = false;
    bool drawEdge_ = false;
    bool leftAligned_ = false;
    int focusInset_ = 0;
    QColor textColor_ = Qt::black;
};
