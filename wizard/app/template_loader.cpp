#include "app/template_loader.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QUiLoader>
#include <QWidget>

#include "app/resource_module.h"
#include "controls/ip_address_ctrl.h"
#include "controls/shaded_progress_ctrl.h"
#include "controls/sk_hyper.h"
#include "controls/sk_tab_ctrl.h"
#include "controls/skin_button.h"
#include "controls/skin_label.h"

namespace {

// Knows the skinned controls by their class names in the forms.
class SkinLoader : public QUiLoader {
public:
    using QUiLoader::QUiLoader;

    QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override
    {
        QWidget* widget = nullptr;
        if (className == QLatin1String("CSkinButton"))
            widget = new CSkinButton(parent);
        else if (className == QLatin1String("CSkinLabel"))
            widget = new CSkinLabel(parent);
        else if (className == QLatin1String("CSKHyper"))
            widget = new CSKHyper(parent);
        else if (className == QLatin1String("CSKTabCtrl"))
            widget = new CSKTabCtrl(parent);
        else if (className == QLatin1String("CShadedProgressCtrl"))
            widget = new CShadedProgressCtrl(parent);
        else if (className == QLatin1String("CIPAddressCtrl"))
            widget = new CIPAddressCtrl(parent);
        if (widget == nullptr)
            return QUiLoader::createWidget(className, parent, name);
        widget->setObjectName(name);
        return widget;
    }
};

}  // namespace

namespace template_loader {

QWidget* load(const QString& root, int id, QWidget* parent)
{
    const QString name = QStringLiteral("/templates/%1.ui").arg(id);
    QFile file(root + name);
    if (!file.open(QIODevice::ReadOnly)) {
        file.setFileName(ResourceModule::builtinRoot() + name);
        if (!file.open(QIODevice::ReadOnly))
            return nullptr;
    }
    // One loader for the process, without designer plugins: it only ever makes our own controls and
    // Qt's, and a loader loads every designer plugin installed (Qt Quick's among them) as it is
    // made, from the library paths of that moment.
    static QPointer<SkinLoader> loader;
    if (loader == nullptr) {
        const QStringList libraryPaths = QCoreApplication::libraryPaths();
        QCoreApplication::setLibraryPaths({});
        loader = new SkinLoader(QCoreApplication::instance());
        QCoreApplication::setLibraryPaths(libraryPaths);
        loader->clearPluginPaths();
    }
    QWidget* form = loader->load(&file, parent);
    if (form != nullptr && parent != nullptr) {
        form->setGeometry(parent->rect());
        form->setAutoFillBackground(false);
    }
    return form;
}

}  // namespace template_loader
