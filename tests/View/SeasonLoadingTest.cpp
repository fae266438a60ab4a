#include "SeasonLoading.h"
#include "StorePageFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A page with what a load shows and turns off, and counts of what the load did.
class SeasonLoadingTest : public StorePageFixture<QWidget> {
public:
    SeasonLoadingTest() : StorePageFixture({400, 300}, StoreAtStart::SetUp) {}

    void SetUp() override {
        StorePageFixture::SetUp();
        page = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(page.get());
        for (QWidget* widget :
             std::initializer_list<QWidget*>{label, seasonPopup, lockedButton, heldOffButton})
            layout->addWidget(widget);
        page->show();
        loading = std::make_unique<SeasonLoading>(SeasonLoading::Controls{
            page.get(), label, {lockedButton}, [this] { ++beforeTakes; }, [this] { ++ends; }});
    }

    void TearDown() override {
        loading.reset();
        StorePageFixture::TearDown();
    }

    // A load whose records are the number of seasons stored when the rows were taken.
    void startCountingSeasons() {
        loading->start(
            {QStringLiteral("Loading the season's games..."), seasonPopup, {heldOffButton}},
            [this] {
                ++takes;
                return managedContext->count(FetchRequest(QStringLiteral("Season")));
            },
            [](const qint64& taken, const BackgroundRun::Progress&) { return taken; },
            [this](qint64 seasons) { installed.push_back(seasons); });
    }

    void waitForLoad() {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !loading->isRunning(); }, 10000));
    }

    QLabel* label = new QLabel;
    QComboBox* seasonPopup = new QComboBox;
    QPushButton* lockedButton = new QPushButton(QStringLiteral("Locked"));
    QPushButton* heldOffButton = new QPushButton(QStringLiteral("Held off"));
    std::unique_ptr<SeasonLoading> loading;
    int beforeTakes = 0;
    int takes = 0;
    int ends = 0;
    std::vector<qint64> installed;
};

} // namespace

// A season stored after the rows were taken: the records built from them are never installed; the rows
// are taken again, with the load still showing, and only records of the store as it now stands arrive.
TEST_F(SeasonLoadingTest, AStoreChangedBeforeTheDeliveryIsTakenAgainBeforeAnythingIsInstalled) {
    storeSeason(QStringLiteral("1950"));
    startCountingSeasons();
    storeSeason(QStringLiteral("1951"));
    waitForLoad();

    EXPECT_EQ(takes, 2);
    EXPECT_EQ(beforeTakes, 2);
    EXPECT_EQ(installed, (std::vector<qint64>{2}));
    EXPECT_EQ(ends, 1) << "the load ended once, when its records were installed";
    EXPECT_FALSE(label->isVisibleTo(page.get()));
    EXPECT_TRUE(lockedButton->isEnabled());
    EXPECT_FALSE(heldOffButton->isEnabled()) << "only the page's install turns it on again";
}

// A dropped load installs nothing, even when its worker finishes afterwards; the controls it turned off
// for its own run come back, those only an install turns on stay off.
TEST_F(SeasonLoadingTest, ACancelledLoadInstallsNothingAndGivesTheControlsBack) {
    startCountingSeasons();
    ASSERT_TRUE(loading->isRunning());
    EXPECT_TRUE(label->isVisibleTo(page.get()));
    EXPECT_EQ(label->text(), QStringLiteral("Loading the season's games..."));
    EXPECT_FALSE(lockedButton->isEnabled());

    loading->cancel();
    EXPECT_FALSE(loading->isRunning());
    QTest::qWait(50);
    EXPECT_TRUE(installed.empty());
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(label->isVisibleTo(page.get()));
    EXPECT_TRUE(lockedButton->isEnabled());
    EXPECT_FALSE(heldOffButton->isEnabled());
}
