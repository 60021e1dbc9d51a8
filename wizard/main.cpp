#include <QApplication>

#include "wizard_app.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    CWizardApp app;
    app.InitInstance(QApplication::arguments().mid(1));
    return 0;
}
