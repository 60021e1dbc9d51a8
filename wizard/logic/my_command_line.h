#pragma once

#include <QString>
#include <QStringList>

// The program's command line: a switch containing "page" names the page to open (/page3 gives 3).
class CMyCommandLine {
public:
    // One parameter; a switch arrives without its leading "/" or "-".
    void ParseParam(const QString& parameter, bool isSwitch, bool isLast);

    // Every argument after the program name, split into switches and plain parameters.
    void parse(const QStringList& arguments);

    int page() const { return page_; }

private:
    int page_ = 0;
};
