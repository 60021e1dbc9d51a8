#pragma once

#include <QColor>
#include <QLabel>
#include <QString>

// A text that behaves as a web link: link colour, hand cursor, and a click or any key press
// opens its address through the desktop.
class CSKHyper : public QLabel {
    Q_OBJECT
public:
    explicit CSKHyper(QWidget* parent = nullptr);

    void setAddress(const QString& address) { address_ = address; }
    const QString& address() const { return address_; }
    QColor linkColour() const { return colour_; }

    void open() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString address_;
    QColor colour_{15, 104, 151};
};
