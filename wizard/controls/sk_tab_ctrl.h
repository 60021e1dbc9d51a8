#pragma once

#include <QWidget>

#include <array>

// The frame's page container: holds the twenty page windows stacked on one another and shows
// one at a time; it draws no tab strip and no border of its own.
class CSKTabCtrl : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxPages = 20;

    explicit CSKTabCtrl(QWidget* parent = nullptr);
    ~CSKTabCtrl() override;

    // Takes the page (its parent becomes the container); replaces and deletes an older one.
    void setPage(int index, QWidget* page);
    QWidget* page(int index) const;
    void deletePages();

    int count() const { return count_; }
    void setCount(int count) { count_ = count; }
    int shownIndex() const { return shown_; }
    void setShownIndex(int index) { shown_ = index; }

    // The rectangle every page fills.
    QRect pageRect() const;

private:
    std::array<QWidget*, kMaxPages> pages_{};
    int shown_ = 0;
    int count_ = 0;
};
