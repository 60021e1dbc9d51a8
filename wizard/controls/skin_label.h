#pragma once

#include <QColor>
#include <QLabel>

// A label drawn over its dialog's picture: with back colour 0 (the default) the picture shows
// through behind the text.
class CSkinLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QColor textColour READ textColour WRITE setTextColour)
public:
    explicit CSkinLabel(QWidget* parent = nullptr);

    void setTextColour(const QColor& colour);
    void setBackColour(QRgb colour);
    QColor textColour() const { return textColour_; }

private:
    void applyPalette();

    QColor textColour_ = Qt::black;
    QRgb backColour_ = 0;
};
