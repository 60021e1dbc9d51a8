#pragma once

#include <QColor>
#include <QLabel>
#include <QString>

// A text that behaves as a web link: link colour, hand cursor, and a click or any key press
// opens its address through the desktop.
//
// It draws its words itself. A QLabel that takes the focus builds a rich-text document for its
// text when it is polished, which a start page with four links paid for before its first picture.
class CSKHyper : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
public:
    explicit CSKHyper(QWidget* parent = nullptr);

    void setAddress(const QString& address) { address_ = address; }
    const QString& address() const { return address_; }
    QColor linkColour() const { return colour_; }

    const QString& text() const { return words_; }
    void setText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    void open() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString address_;
    QString words_;
    QColor colour_{15, 104, 151};
};
