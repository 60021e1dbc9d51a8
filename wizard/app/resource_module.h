#pragma once

#include <QString>

#include <memory>

// A resource module: the program's own compiled-in resources, or a language module (a binary
// resource bundle with the same paths inside) registered while the object lives.
class ResourceModule {
public:
    ~ResourceModule();
    ResourceModule(const ResourceModule&) = delete;
    ResourceModule& operator=(const ResourceModule&) = delete;

    // Nothing when the file is missing or is not a resource bundle.
    static std::unique_ptr<ResourceModule> load(const QString& file);

    // The root under which the module's files are found, e.g. ":/ostsetup".
    QString root() const { return root_; }
    static QString builtinRoot();

private:
    ResourceModule(QString file, QString mapRoot);

    QString file_;
    QString mapRoot_;
    QString root_;
};
