#include "pages/settings_page_support.h"

#include <QComboBox>
#include <QLabel>
#include <QPixmap>

#include "app/wizard_app.h"
#include "app/wizard_dlg.h"
#include "app/wizard_page.h"

namespace {
constexpr int kEntryPixels = 15;
}

QFont entryFont(const CWizardDlg& frame)
{
    QFont font = frame.font();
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
    page.frame().notice(page.app().text(key));
}
