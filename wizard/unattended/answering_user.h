#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <string>

#include "client/device_client.h"
#include "logic/answer_file.h"
#include "logic/road_end.h"

class CNoticeDlg;
class CWizardDlg;

// The person at the keyboard of an unattended run: fills each page with the answers and presses
// its buttons as a person would, so that every page checks what it gets. A notice that would
// wait for a person ends the road with the failure it stands for; the road's progress is told
// line by line, and a picture of every page is kept as it is left.
class CAnsweringUser : public QObject {
    Q_OBJECT
public:
    struct Output {
        std::function<void(const std::string&)> progress;  // one line of the road
        std::function<void(const std::string&)> problem;   // one line of why the road ended
    };

    // Pictures go into picturesFolder when it is not empty.
    CAnsweringUser(answers::Answers answers, QString picturesFolder, Output output);
    ~CAnsweringUser() override;

    // Takes the keyboard of the frame before it runs.
    void attach(CWizardDlg& frame);

    // A message of the program itself (no page's notice) that would wait for a person.
    void messageShown(const QString& text);

    // NotRun until the road has ended.
    RoadEnd end() const { return end_; }
    int picturesTaken() const { return pictures_; }

    // A page kept shown longer than this without anything happening ends the road.
    static constexpr int kStuckMs = 5 * 60 * 1000;

private:
    void tick();
    void onShown(int index);
    void onLeaving(int index);
    void onExchange(const CDeviceClient::Exchange& exchange);
    bool ready(int index) const;
    void act(int index);
    void answerNotice(CNoticeDlg& box);
    void release(CNoticeDlg& box);
    void stop(RoadEnd end, const std::string& why);
    void closeWhenFree();

    void chooseLanguage();
    void chooseConnection();
    void chooseOtherType();
    void fillStatic();
    void fillAccount(int index);
    void fillWireless();

    QString noticeKey(const QString& text) const;
    void say(const std::string& line) const;
    void complain(const std::string& line) const;
    void takePicture(QWidget& window, const QString& what);

    answers::Answers answers_;
    QString picturesFolder_;
    Output output_;
    QPointer<CWizardDlg> frame_;
    CDeviceClient* client_ = nullptr;  // the application's, which outlives the frame
    QTimer timer_;

    int pending_ = -1;       // the page shown and not yet acted on
    int acted_ = -1;         // the page last acted on
    QElapsedTimer shownFor_; // since the last page change
    QElapsedTimer actedFor_; // since the last action
    QPointer<CNoticeDlg> answered_;
    bool languageChosen_ = false;
    bool passwordTyped_ = false;
    bool detectionReached_ = false;
    bool ending_ = false;
    bool closed_ = false;
    RoadEnd end_ = RoadEnd::NotRun;
    std::string refusal_;  // a set the router turned down, told at the end
    std::string lastFailedExchange_;
    int pictures_ = 0;
};
