/*
 * Builds the address entry from four three-digit line edits joined by dot labels. This widget
 * filters their events, so focus moves and click selection are handled in one place. Only user
 * edits (textEdited) reach onEdited, which announces the typed value and then either clamps it to
 * the field's range or moves on after the third digit. Setting and clearing go through setText,
 * which announces nothing and resets each field's modified flag.
 */
#include "controls/ip_address_ctrl.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QFocusEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QStyleOptionFrame>

CIPAddressCtrl::CIPAddressCtrl(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(3, 2, 3, 2);
    layout->setSpacing(0);
    setAttribute(Qt::WA_StyledBackground, false);
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        auto* edit = new QLineEdit(this);
        edit->setFrame(false);
        edit->setAlignment(Qt::AlignCenter);
        edit->setMaxLength(3);
        // Only digits are accepted, so a period or space never enters a field; the event filter
        // treats them as moves to the next field.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), edit));
        edit->installEventFilter(this);
        fields_[i] = edit;
        layout->addWidget(edit, 1);
        if (i + 1 < fields_.size())
            layout->addWidget(new QLabel(QStringLiteral("."), this));
        const int index = static_cast<int>(i);
        connect(edit, &QLineEdit::textEdited, this, [this, index] { onEdited(index); });
    }
    // Focus given to the control lands in the first field.
    setFocusProxy(fields_[0]);
}

void CIPAddressCtrl::setFieldRange(int field, int lower, int upper)
{
    // Out-of-range field numbers and inverted ranges are ignored; limits beyond 0..255 are cut to
    // that byte range.
    if (field < 0 || field > 3 || lower > upper)
        return;
    lower_[static_cast<std::size_t>(field)] = std::max(0, lower);
    upper_[static_cast<std::size_t>(field)] = std::min(255, upper);
}

int CIPAddressCtrl::filledFieldCount() const
{
    int filled = 0;
    for (const auto* edit : fields_)
        if (!edit->text().isEmpty())
            ++filled;
    return filled;
}

bool CIPAddressCtrl::isModified() const
{
    return std::any_of(fields_.begin(), fields_.end(), [](const QLineEdit* edit) { return edit->isModified(); });
}

void CIPAddressCtrl::clear()
{
    // Not QLineEdit::clear, which counts as an edit.
    for (auto* edit : fields_)
        edit->setText(QString());
}

QString CIPAddressCtrl::address() const
{
    QStringList parts;
    for (const auto* edit : fields_)
        parts.append(QString::number(edit->text().toInt()));
    return parts.join(QLatin1Char('.'));
}

void CIPAddressCtrl::setAddress(int a, int b, int c, int d)
{
    const std::array<int, 4> values{a, b, c, d};
    // Values are clamped to 0..255, not to the field ranges.
    for (std::size_t i = 0; i < fields_.size(); ++i)
        fields_[i]->setText(QString::number(std::clamp(values[i], 0, 255)));
}

void CIPAddressCtrl::setAddress(const QString& address)
{
    const auto parts = address.split(QLatin1Char('.'));
    // Clearing first leaves missing or non-numeric parts blank: "10.0.300" gives 10, 0, 255 and an
    // empty fourth field.
    clear();
    for (qsizetype i = 0; i < std::min<qsizetype>(parts.size(), 4); ++i) {
        bool ok = false;
        const int value = parts[i].trimmed().toInt(&ok);
        if (ok)
            fields_[static_cast<std::size_t>(i)]->setText(QString::number(std::clamp(value, 0, 255)));
    }
}

void CIPAddressCtrl::onEdited(int index)
{
    auto* edit = fields_[static_cast<std::size_t>(index)];
    const QString text = edit->text();
    // The value is announced before correction, so with a range of 1..223 a receiver still sees
    // 300.
    emit fieldChanged(index, text.isEmpty() ? -1 : text.toInt());
    if (correct(index)) {
        // The user retypes the corrected field rather than moving on.
        edit->selectAll();
        return;
    }
    // Only an uncorrected three-digit entry moves on; a corrected field keeps the focus.
    if (text.size() == 3 && index < 3) {
        fields_[static_cast<std::size_t>(index + 1)]->setFocus();
        fields_[static_cast<std::size_t>(index + 1)]->selectAll();
    }
}

bool CIPAddressCtrl::correct(int index)
{
    auto* edit = fields_[static_cast<std::size_t>(index)];
    // An emptied field is left alone; the range applies only to typed numbers.
    if (edit->text().isEmpty())
        return false;
    const auto i = static_cast<std::size_t>(index);
    const int value = edit->text().toInt();
    // With a range of 1..223, a typed 0 becomes 1 and a typed 300 becomes 223.
    const int corrected = std::clamp(value, lower_[i], upper_[i]);
    if (corrected == value)
        return false;
    edit->setText(QString::number(corrected));
    return true;
}

std::array<int, 4> CIPAddressCtrl::fieldValues() const
{
    std::array<int, 4> values{};
    for (std::size_t i = 0; i < fields_.size(); ++i)
        values[i] = fields_[i]->text().toInt();
    return values;
}

void CIPAddressCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionFrame option;
    option.initFrom(this);
    option.rect = rect();
    option.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    if (isEnabled())
        option.state |= QStyle::State_Enabled;
    // The frame shows focus whenever any one of the four fields has it.
    for (const auto* edit : fields_)
        if (edit->hasFocus())
            option.state |= QStyle::State_HasFocus;
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
}

bool CIPAddressCtrl::eventFilter(QObject* watched, QEvent* event)
{
    // Repainting lets the frame's focus state follow the fields.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        update();
    // A click that enters a field selects it, so that typing replaces what it holds; once in the
    // field, clicks place the cursor. The field has the focus before it sees the press.
    if (event->type() == QEvent::FocusIn && static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason)
        clickedInto_ = qobject_cast<QLineEdit*>(watched);
    if (event->type() == QEvent::MouseButtonPress && watched == clickedInto_) {
        clickedInto_->selectAll();
        clickedInto_ = nullptr;
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The last field is excluded because a period or space there has nowhere to go; in an
        // empty field the key is passed on, so it does not skip the field.
        for (std::size_t i = 0; i + 1 < fields_.size(); ++i)
            if (watched == fields_[i] && (key->key() == Qt::Key_Period || key->key() == Qt::Key_Space) &&
                !fields_[i]->text().isEmpty()) {
                fields_[i + 1]->setFocus();
                fields_[i + 1]->selectAll();
                return true;
            }
    }
    return QWidget::eventFilter(watched, event);
}
