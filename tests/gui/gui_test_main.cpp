#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

#include <cstdlib>

namespace {

// At a test's first failure, pictures of the windows then open go to the screenshot folder.
class PicturesOnFailure : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { taken_ = false; }
    void OnTestPartResult(const ::testing::TestPartResult& result) override
    {
        if (!result.failed() || taken_)
            return;
        taken_ = true;
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        if (test == nullptr)
            return;
        const QString folder = QStringLiteral(OSTSETUP_SCREENSHOT_DIR "/failed");
        QDir().mkpath(folder);
        int n = 0;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible())
                window->grab().save(QStringLiteral("%1/%2.%3-%4.png")
                                        .arg(folder, QString::fromLatin1(test->test_suite_name()),
                                             QString::fromLatin1(test->name()))
                                        .arg(n++));
    }
    bool taken_ = false;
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
