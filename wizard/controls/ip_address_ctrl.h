#pragma once

#include <QLineEdit>
#include <QString>
#include <QWidget>

#include <array>

// A dotted IPv4 address entry of four fields. Every change of a field is announced with the
// typed value; a value outside the field's range is corrected to the nearest limit as soon as
// the announcement has been handled, so that a receiver reading the control during the
// announcement sees what was typed and one reading it afterwards sees the correction.
class CIPAddressCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CIPAddressCtrl(QWidget* parent = nullptr);

    void setFieldRange(int field, int lower, int upper);
    // How many of the four fields hold a number.
    int filledFieldCount() const;
    bool isBlank() const { return filledFieldCount() == 0; }
    // The user typed into a field since the address was last set or cleared.
    bool isModified() const;
    void clear();

    // "%d.%d.%d.%d" with empty fields as 0.
    QString address() const;
    // The four field values, a blank field as 0.
    std::array<int, 4> fieldValues() const;
    void setAddress(const QString& address);
    void setAddress(int a, int b, int c, int d);

    QLineEdit* field(int index) const { return fields_[static_cast<std::size_t>(index)]; }

signals:
    // The value as typed, before any correction; -1 when the field was emptied.
    void fieldChanged(int field, int value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The frame of a line edit around the four fields, so that the entry shows on any background.
    void paintEvent(QPaintEvent* event) override;

private:
    void onEdited(int index);
    bool correct(int index);

    std::array<QLineEdit*, 4> fields_{};
    std::array<int, 4> lower_{0, 0, 0, 0};
    std::array<int, 4> upper_{255, 255, 255, 255};
    QLineEdit* clickedInto_ = nullptr;
};
