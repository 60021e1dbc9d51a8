#pragma once

#include <QFont>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include "app/notice_dlg.h"
#include "app/work_gate.h"
#include "controls/skin_dialog.h"

class CSKTabCtrl;
class CSkinButton;
class CWizardApp;
class CWizardPage;
class QComboBox;

// The wizard's only window: twenty pages (each built when first needed) stacked in the page container, the frame buttons, the
// language list and the WAN-type list. Every page change goes through it.
class CWizardDlg : public CSkinDialog {
    Q_OBJECT
public:
    static constexpr int kQuickInstall = 1002;
    static constexpr int kClose = 1003;
    static constexpr int kBack = 1004;
    static constexpr int kNext = 1005;
    static constexpr int kBigExit = 1006;
    static constexpr int kLanguageLabel = 1052;
    static constexpr int kLanguageList = 1053;
    static constexpr int kWanTypeList = 1058;
    static constexpr int kContainer = 1000;

    explicit CWizardDlg(CWizardApp& app);
    ~CWizardDlg() override;

    // Opening the frame: faces, lists, the pages, and the page named on the command line.
    void initialise();

    void next();
    void back();
    void jumpTo(int index);
    void lockButtons(int flag);
    void quickInstall();
    void bigExit();
    void openSupportSite();

    // The value of key in the section of ostsetup.MLS named by the frame's language code.
    bool linkLookup(const QString& key, QString& out) const;

    CWizardApp& app() const { return app_; }
    // The page, built when first asked for.
    CWizardPage* page(int index) const;
    // The page if it was built already, else null.
    CWizardPage* builtPage(int index) const;
    int shownIndex() const;
    CSKTabCtrl* container() const { return container_; }
    CSkinButton* button(int id) const;
    QComboBox* languageList() const { return languageList_; }
    QComboBox* wanTypeList() const { return wanTypeList_; }
    QWidget* languageLabel() const;
    const QString& languageCode() const { return languageCode_; }
    QString mlsPath() const { return mlsPath_; }

    // The adapter the wizard works with (set by the detection page).
    QString adapterName;

    // Shows page index without asking or telling the pages (pictures of every page).
    void showPageOnly(int index);
    // True while showPageOnly runs: pages that work when shown leave their work undone.
    bool takingPictures() const { return takingPictures_; }

    // Replaces page index with another (tests).
    void setPage(int index, CWizardPage* page);

    bool languageChangeRunning() const { return changeRunning_ != 0; }
    // The window's own close and Escape follow the frame's Close button: refused while it is locked.
    bool closeAllowed() const;
    CNoticeDlg* loadingBox() const { return loadingBox_; }

signals:
    // A page change through Next, Back, a jump or Quick Install: the page about to be hidden,
    // the page about to be entered (before it reads anything), then the page shown.
    void pageLeaving(int index);
    void pageEntering(int index);
    void pageShown(int index);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createPages();
    CWizardPage* buildPage(int index);
    // Enter presses the primary action of the page shown: Quick Install, the finish page's button
    // or Next; none while it is hidden or locked.
    void chooseDefaultButton();
    // Tab follows reading order: the WAN-type list, the shown page's controls row by row, then the
    // frame's row with the primary action before Close.
    void arrangeTabOrder();
    void loadButtonFaces(bool startPageFaces);
    void enter(int target, bool forward, bool jump = false);
    void onWanTypeSelected(int selection);
    void onLanguageSelected(int position);
    void onLanguageTimer();
    QCoro::Task<> switchLanguage();

    CWizardApp& app_;
    QWidget* form_ = nullptr;
    CSKTabCtrl* container_ = nullptr;
    QComboBox* languageList_ = nullptr;
    QComboBox* wanTypeList_ = nullptr;
    QFont wanTypeFont_;
    QString mlsPath_;
    QString languageCode_;
    int skipLeaveCheck_ = 0;
    bool takingPictures_ = false;
    int loadingBoxUp_ = 0;
    int changeRunning_ = 0;
    QTimer languageTimer_;
    QPointer<CNoticeDlg> loadingBox_;
    WorkGate frameWork_;  // the language change's pauses
};
