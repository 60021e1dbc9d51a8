#include "controls/tab_order.h"

#include <QWidget>

#include <algorithm>

namespace {

// Controls whose middles lie this close vertically share a row.
constexpr int kRowTolerance = 8;

struct Placed {
    QWidget* widget;
    int x;
    int middle;
};

}  // namespace

QList<QWidget*> readingOrder(const QWidget& root)
{
    std::vector<Placed> placed;
    for (QWidget* widget : root.findChildren<QWidget*>()) {
        // A list's popup is a window of its own; a control with a focus proxy is reached through it.
        if (widget->window() != root.window() || (widget->focusPolicy() & Qt::TabFocus) == 0 ||
            widget->focusProxy() != nullptr)
            continue;
        const QPoint at = widget->mapTo(&root, QPoint(0, 0));
        placed.push_back({widget, at.x(), at.y() + widget->height() / 2});
    }
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.middle < b.middle; });
    QList<QWidget*> order;
    auto row = placed.begin();
    while (row != placed.end()) {
        auto end = row;
        while (end != placed.end() && end->middle - row->middle <= kRowTolerance)
            ++end;
        std::stable_sort(row, end, [](const Placed& a, const Placed& b) { return a.x < b.x; });
        for (auto it = row; it != end; ++it)
            order.append(it->widget);
        row = end;
    }
    return order;
}

void chainInOrder(const QList<QWidget*>& widgets)
{
    // Qt links only widgets that take the focus.
    std::vector<std::pair<QWidget*, Qt::FocusPolicy>> lent;
    for (QWidget* widget : widgets)
        if (widget->focusPolicy() == Qt::NoFocus) {
            lent.emplace_back(widget, Qt::NoFocus);
            widget->setFocusPolicy(Qt::TabFocus);
        }
    for (qsizetype i = 0; i + 1 < widgets.size(); ++i)
        QWidget::setTabOrder(widgets[i], widgets[i + 1]);
    for (const auto& [widget, policy] : lent)
        widget->setFocusPolicy(policy);
}
