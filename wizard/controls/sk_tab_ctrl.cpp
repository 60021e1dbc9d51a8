/*
 * Keeps up to kMaxPages page widgets in fixed slots and owns them. The count and shown index are
 * only recorded; the container itself neither shows nor hides any page.
 */
#include "controls/sk_tab_ctrl.h"

CSKTabCtrl::CSKTabCtrl(QWidget* parent) : QWidget(parent) {}

CSKTabCtrl::~CSKTabCtrl() { deletePages(); }

void CSKTabCtrl::setPage(int index, QWidget* page)
{
    if (index < 0 || index >= kMaxPages)
        return;
    auto& slot = pages_[static_cast<std::size_t>(index)];
    // Setting the same page again keeps it alive instead of deleting it.
    if (slot != nullptr && slot != page)
        delete slot;
    slot = page;
    if (page != nullptr) {
        page->setParent(this);
        page->setGeometry(pageRect());
    }
}

QWidget* CSKTabCtrl::page(int index) const
{
    return index >= 0 && index < kMaxPages ? pages_[static_cast<std::size_t>(index)] : nullptr;
}

void CSKTabCtrl::deletePages()
{
    for (auto& page : pages_) {
        delete page;
        page = nullptr;
    }
    count_ = 0;
    shown_ = 0;
}

QRect CSKTabCtrl::pageRect() const { return rect(); }
