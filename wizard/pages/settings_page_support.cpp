/*
 * Gathers the presentation and router-reading steps that the settings pages share. Each helper
 * takes the page or frame it acts on and keeps no state of its own. The reading coroutine queues
 * the requested ids on the shared device client, awaits one exchange through the page's work
 * object, and puts Next and Back back as they were however it ends.
 */
#include "pages/settings_page_support.h"

#include <QComboBox>
#include <QLabel>
#include <QPixmap>
#include <QPointer>

#include "app/device_exchange.h"
#include "app/notice_dlg.h"
#include "app/wait_cursor.h"
#include "app/wizard_app.h"
#include "app/wizard_dlg.h"
#include "app/wizard_page.h"
#include "client/device_client.h"
#include "controls/skin_button.h"

namespace {
constexpr int kEntryPixels = 15;
}

QFont entryFont(const CWizardDlg& frame)
{
    QFont font = frame.font();
    // A fixed pixel size keeps entries alike whatever size the frame font carries.
    font.setPixelSize(kEntryPixels);
    font.setBold(false);
    return font;
}

void applyEntryFont(const CWizardDlg& frame, std::initializer_list<QWidget*> controls)
{
    const QFont font = entryFont(frame);
    for (QWidget* control : controls)
        if (control != nullptr)
            control->setFont(font);
}

bool showLabelImage(const CWizardPage& page, QLabel* picture, const QString& key)
{
    if (picture == nullptr)
        return false;
    const QPixmap image(page.app().imagePath(QStringLiteral("OSTBACKGROUND"), key));
    if (image.isNull()) {
        picture->clear();
        return false;
    }
    picture->setPixmap(image);
    return true;
}

void showWanTypeListFor(const CWizardPage& page)
{
    CWizardDlg& frame = page.frame();
    if (frame.takingPictures())
        return;
    QComboBox* list = frame.wanTypeList();
    // Choosing in the list jumps on its activation only, so setting the entry here jumps nowhere.
    list->setCurrentIndex(page.index() - 13);
    list->show();
}

void tellUser(const CWizardPage& page, const QString& key)
{
    auto* box = new CNoticeDlg(page.app(), &page.frame());
    // The box deletes itself on close, so no pointer to it has to be kept.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setMode(CNoticeDlg::Plain);
    box->setText(page.app().text(key));
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
}

QCoro::Task<std::optional<std::vector<std::string>>> readRouterOnEntry(CWizardPage& page,
                                                                      std::vector<const char*> ids, unsigned wait)
{
    const WaitCursor waitCursor;
    // However the reading ends, the buttons are as they were: the page left meanwhile (the frame
    // moves on by a jump) hands them on as it found them.
    struct Locked {
        QPointer<QWidget> button;
        bool enabled;
        // Records the enabled state before disabling, so the destructor restores that state
        // instead of forcing the button on.
        explicit Locked(QWidget* locked) : button(locked), enabled(locked->isEnabled()) { locked->setEnabled(false); }
        ~Locked()
        {
            // QPointer turns null if the button was destroyed meanwhile, and then nothing is
            // touched.
            if (button)
                button->setEnabled(enabled);
        }
        Locked(const Locked&) = delete;
        Locked& operator=(const Locked&) = delete;
    };
    const Locked next(page.frame().button(CWizardDlg::kNext));
    const Locked back(page.frame().button(CWizardDlg::kBack));
    CDeviceClient& client = page.app().deviceClient();
    // Every requested id is queued on the shared client before the single exchange below.
    for (const char* id : ids)
        client.AddAttribute(id, "");
    std::vector<std::string> answer;
    co_await device_exchange::get(client, page.work(), answer, wait);
    // Cancellation wins over whatever the exchange put into answer.
    if (page.work().cancelled())
        co_return std::nullopt;
    co_return answer;
}
