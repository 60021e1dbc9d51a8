#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <cstdlib>

namespace {

// At a test's first failure, pictures of the windows then open go to the screenshot folder.
// The test's name is taken when it starts: GoogleTest reports a failed check while it holds the
// lock that current_test_info() takes, so asking for it here would hang the process.
class PicturesOnFailure : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& test) override
    {
        taken_ = false;
        // A parameterised test's names hold '/', which a file name cannot.
        suite_ = QString::fromLatin1(test.test_suite_name()).replace(QLatin1Char('/'), QLatin1Char('_'));
        name_ = QString::fromLatin1(test.name()).replace(QLatin1Char('/'), QLatin1Char('_'));
    }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        suite_.clear();
        name_.clear();
    }
    void OnTestPartResult(const ::testing::TestPartResult& result) override
    {
        if (!result.failed() || taken_ || name_.isEmpty())
            return;
        taken_ = true;
        const QString folder = QStringLiteral(OSTSETUP_SCREENSHOT_DIR "/failed");
        QDir().mkpath(folder);
        int n = 0;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible())
                window->grab().save(QStringLiteral("%1/%2.%3-%4.png").arg(folder, suite_, name_).arg(n++));
    }
    bool taken_ = false;
    QString suite_;
    QString name_;
};

}  // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new PicturesOnFailure);
    return RUN_ALL_TESTS();
}
