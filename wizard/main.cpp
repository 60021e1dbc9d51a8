#include <QApplication>

#include "app/wizard_app.h"
#include "pages/page_factory.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    CWizardApp app;
    app.pageFactory = createWizardPage;
    app.InitInstance(QApplication::arguments().mid(1));
    return 0;
}
