/*
 * Mounts a language bundle at its own root, /moduleN, and unmounts it when the object is
 * destroyed. builtinRoot registers the compiled-in resources once, on its first call.
 */
#include "app/resource_module.h"

#include <QFileInfo>
#include <QResource>

#include <atomic>

static void initBuiltinResources() { Q_INIT_RESOURCE(ostsetup); }

namespace {
std::atomic<int> nextModule{1};
}

ResourceModule::ResourceModule(QString file, QString mapRoot)
    : file_(std::move(file)), mapRoot_(std::move(mapRoot)), root_(QStringLiteral(":") + mapRoot_ + QStringLiteral("/ostsetup"))
{
}

ResourceModule::~ResourceModule() { QResource::unregisterResource(file_, mapRoot_); }

std::unique_ptr<ResourceModule> ResourceModule::load(const QString& file)
{
    if (!QFileInfo(file).isFile())
        return nullptr;
    // The first load mounts at /module1 and finds its files under :/module1/ostsetup. The counter
    // advances even when registration fails.
    const QString mapRoot = QStringLiteral("/module%1").arg(nextModule++);
    if (!QResource::registerResource(file, mapRoot)) {
        qWarning("%s: not a resource bundle; the program's own resources stay in use", qPrintable(file));
        return nullptr;
    }
    return std::unique_ptr<ResourceModule>(new ResourceModule(file, mapRoot));
}

QString ResourceModule::builtinRoot()
{
    // The static initialiser runs Q_INIT_RESOURCE once, before the built-in path is first
    // returned.
    static const bool initialised = [] {
        initBuiltinResources();
        return true;
    }();
    (void)initialised;
    return QStringLiteral(":/ostsetup");
}
