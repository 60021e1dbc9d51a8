#pragma once

#include <QString>
#include <QTimer>

#include "controls/skin_dialog.h"

class CWizardApp;
class CShadedProgressCtrl;
class QLabel;
class QLineEdit;
class QPushButton;

// What the user answered in a notice.
struct NoticeAnswer {
    int result = 0;  // QDialog::Accepted or Rejected
    QString enteredText;
    int actionFlag = 0;
    int yesFlag = 0;
};

// The wizard's message box. Modes: 0 OK; 1 password prompt; 2 proxy hint with a link to the
// Internet Options; 4 Yes/No; 5 loading box with a progress bar only; 6 OK and Cancel.
class CNoticeDlg : public CSkinDialog {
    Q_OBJECT
public:
    enum Mode { Plain = 0, Password = 1, Proxy = 2, Question = 4, Loading = 5, Confirm = 6 };

    CNoticeDlg(CWizardApp& app, QWidget* parent);

    void setMode(int mode);
    void setText(const QString& text);
    int mode() const { return mode_; }

    QString enteredText() const { return entered_; }
    int actionFlag() const { return action_; }
    int yesFlag() const { return yes_; }

    // Loading box: the progress, the flag it raises in the frame while it runs, and hurrying.
    int progress() const { return progress_; }
    void setLoadingFlag(int* flag) { loadingFlag_ = flag; }
    void hurry();

    QWidget* control(int id) const;

    // The loading box cannot be closed before it is full: the language change it stands for
    // would be left half done.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void layoutForMode();
    void onOk();
    void onAction();
    void step();

    CWizardApp& app_;
    QWidget* form_ = nullptr;
    int mode_ = 0;
    QString text_;
    QString entered_;
    int action_ = 0;
    int yes_ = 0;
    int progress_ = 0;
    int hurry_ = 0;
    int* loadingFlag_ = nullptr;
    bool laidOut_ = false;
    QTimer progressTimer_;
    QTimer closeTimer_;
};
