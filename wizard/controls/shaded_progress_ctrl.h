#pragma once

#include <QColor>
#include <QProgressBar>

#include <array>

// A progress bar whose filled part is a bar of one colour with lighter shades toward its middle
// and darker ones toward its edges, painted off-screen and put on the window in one transfer.
class CShadedProgressCtrl : public QProgressBar {
    Q_OBJECT
public:
    enum Shade { Bar, Light1, Light2, Dark1, Dark2, DeepShadow, MidShadow, Shadow, ShadeCount };

    explicit CShadedProgressCtrl(QWidget* parent = nullptr);

    void SetBarColor(const QColor& colour);
    QColor barColour() const { return pens_[Bar]; }
    QColor light3() const { return light3_; }
    QColor penColour(Shade shade) const { return pens_[static_cast<std::size_t>(shade)]; }

    // The whole control as the next paint would draw it.
    QImage render() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintInto(QPainter& painter) const;

    std::array<QColor, ShadeCount> pens_;
    QColor light3_;
};
