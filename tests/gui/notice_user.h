#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>

#include "app/notice_dlg.h"

// Answers the wizard's notices as a person would: in the order given, reading each text, typing
// into the password field and pressing the button. Every notice seen is recorded; one that finds
// no answer left is counted, so that an unexpected message fails the test, and answered the way
// that ends the page's work: OK, but never a retry and never a password tried again, so that a
// page that would ask again and again gives the test back its turn.
class NoticeUser {
public:
    enum class Press { Ok, Cancel, Action, Close };
    struct Answer {
        Press press = Press::Ok;
        QString typed;                // typed into the password field first
        std::function<void()> first;  // what the person does before answering
    };

    // Wakes only when a notice shows, as a person looks up when a box opens: a polling person
    // would be counted among the wizard's own wake-ups.
    NoticeUser() : watcher_(std::make_unique<ShowWatcher>(*this))
    {
        QCoreApplication::instance()->installEventFilter(watcher_.get());
        // A box already up when the person sits down.
        QTimer::singleShot(0, watcher_.get(), [this] { look(); });
    }
    NoticeUser(const NoticeUser&) = delete;
    NoticeUser& operator=(const NoticeUser&) = delete;

    void answer(Press press, const QString& typed = {}, std::function<void()> first = {})
    {
        script_.push_back({press, typed, std::move(first)});
    }
    void typePassword(const QString& password) { answer(Press::Ok, password); }

    const QStringList& seen() const { return seen_; }
    // Each notice is also kept as a picture, NAME-1.png, NAME-2.png ... (see takePicture).
    std::function<void(QWidget& box, int number)> picture;
    int unexpected() const { return unexpected_; }
    bool scriptDone() const { return script_.empty(); }
    // A notice is up right now.
    static CNoticeDlg* shown() { return qobject_cast<CNoticeDlg*>(QApplication::activeModalWidget()); }
    // After a press: a message box it opened is read and answered before the test looks on, as
    // the person does before pressing anything else. Nothing waits for such a box.
    static void settle()
    {
        QElapsedTimer waited;
        waited.start();
        do
            QCoreApplication::processEvents();
        while (shown() != nullptr && shown()->mode() != CNoticeDlg::Loading && waited.elapsed() < 5000);
    }

private:
    class ShowWatcher : public QObject {
    public:
        explicit ShowWatcher(NoticeUser& user) : user_(user) {}
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            // Answered in the loop's next turn, once the box is up and modal.
            if (event->type() == QEvent::Show && qobject_cast<CNoticeDlg*>(watched) != nullptr)
                QTimer::singleShot(0, this, [this] { user_.look(); });
            return false;
        }

    private:
        NoticeUser& user_;
    };

    void look()
    {
        CNoticeDlg* box = shown();
        if (box == nullptr || box == answered_ || box->mode() == CNoticeDlg::Loading)
            return;
        answered_ = box;
        auto* message = qobject_cast<QLabel*>(box->control(1008));
        seen_.append(message != nullptr ? message->text() : QString());
        if (picture)
            picture(*box, static_cast<int>(seen_.size()));
        Answer next;
        if (script_.empty()) {
            ++unexpected_;
            endingAnswer(*box);
            return;
        } else {
            next = script_.front();
            script_.pop_front();
        }
        if (next.first)
            next.first();
        if (!next.typed.isEmpty())
            if (auto* edit = qobject_cast<QLineEdit*>(box->control(1010)))
                QTest::keyClicks(edit, next.typed);
        const int button = next.press == Press::Ok ? 1 : next.press == Press::Cancel ? 2 : 1011;
        if (next.press == Press::Close) {
            box->reject();
        } else if (auto* push = qobject_cast<QPushButton*>(box->control(button))) {
            push->click();
        }
    }

    static void endingAnswer(CNoticeDlg& box)
    {
        const int button = box.mode() == CNoticeDlg::Password   ? 1011
                           : box.mode() == CNoticeDlg::Confirm  ? 2
                           : box.mode() == CNoticeDlg::Question ? 1043
                                                                : 1;
        if (auto* push = qobject_cast<QPushButton*>(box.control(button)); push != nullptr && push->isVisible())
            push->click();
        else
            box.reject();
    }

    std::unique_ptr<ShowWatcher> watcher_;
    std::deque<Answer> script_;
    QPointer<CNoticeDlg> answered_;
    QStringList seen_;
    int unexpected_ = 0;
};
