// The splash window's start-up search, tick by tick, against a device that answers only when
// the test makes it; its labels; and the JPEG decoder its picture goes through.
#include "Splash.h"

#include "JpegImage.h"
#include "SysexMessages.h"
#include "VirtualSynthWorkspace.h"
#include "WindowTestSupport.h"

#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QPalette>
#include <QScreen>
#include <algorithm>
#include <mutex>
#include <vector>

using namespace velcora;
using namespace velcora::test;

namespace {

// Registers TWidgetApp as a global gtest environment, so a widget application exists before any
// test here builds a window; the constant only makes the registration run during static
// initialisation.
[[maybe_unused]] ::testing::Environment* const AppEnvironment =
    ::testing::AddGlobalTestEnvironment(new TWidgetApp);

// Reads the splash picture from the assets folder the build names, so the decoder tests work on
// the same bytes the program ships.
std::vector<uint8_t> ShippedSplash() {
    return ReadBytes(std::string(VELCORA_ASSETS_DIR) + "/splash.jpg");
}

// Each test gets a device on the listener port that records every message it receives, plus a
// workspace and splash built on demand and a list of finish callbacks. Tests drive the schedule by
// calling the timer handler through Ticks rather than waiting for a real timer.
class SplashTest : public TVirtualSynthWorkspace {
protected:
    SplashTest() {
        // Each received message is appended under FLock, and Heard and Forget read the same list
        // under that lock, so the callback and the test never touch it at once.
        Listener = Driver.AddDevice(ListenerPort, [this](std::span<const uint8_t> message) {
            const std::lock_guard lock(FLock);
            FHeard.emplace_back(message.begin(), message.end());
        });
    }
    // Destroys the splash in the derived destructor, before the base fixture's members, the
    // workspace among them, are destroyed.
    ~SplashTest() override { Splash.reset(); }
    /// The workspace and the splash; the ports on the listener unless told otherwise.
    void MakeSplash(bool openPorts = true) {
        Ws = std::make_unique<TWorkspace>(Dialogs, Views, IniPath(), Dir.Path(), Dir.Path(),
                                          &Driver);
        // Each call of the finish callback appends its flag: {true} means the setup follows,
        // {false} means a synth was found, and the length shows how many times it ran.
        Splash = std::make_unique<TfSplash>(
            *Ws, [this](bool withSetup) { Finished.push_back(withSetup); });
        // Choosing the listener as both synth output and input gives the schedule a device to ask;
        // with openPorts false there are no ports and the first tick ends the search.
        if (openPorts) {
            Ws->lbMidiOutClick(Entry(TPort::SynthOutput, ListenerPort));
            Ws->lbMidiInClick(Entry(TPort::SynthInput, ListenerPort));
        }
    }
    void Ticks(int count) {
        for (int i = 0; i < count; ++i) {
            Splash->TimerTimer();
        }
    }
    /// The listener answers the Device Inquiry as a Proteus 2000 would.
    void Answer() {
        const std::vector<uint8_t> reply = {0xF0, 0x7E, 0x00, 0x06, 0x02, 0x18, 0x04, 0x04,
                                            0x03, 0x00, '1',  '.',  '0',  '4',  0xF7};
        // The reply goes through the driver, so the helper pumps events until the workspace
        // reports the synth found before the test goes on.
        Driver.Emit(Listener, reply);
        ASSERT_TRUE(PumpUntil([&] { return Ws->Status().SynthFound; }));
    }
    /// How many times the listener heard this message since the last call of Forget.
    int Heard(const std::vector<uint8_t>& message) {
        // Sync first, so that messages already sent have reached the callback before they are
        // counted; std::count compares whole messages, so only exact byte matches count.
        Driver.Sync();
        const std::lock_guard lock(FLock);
        return static_cast<int>(std::count(FHeard.begin(), FHeard.end(), message));
    }
    void Forget() {
        // The same Sync drops messages still in flight now, rather than letting them turn up in a
        // later count.
        Driver.Sync();
        const std::lock_guard lock(FLock);
        FHeard.clear();
    }
    QLabel* Label(const char* name) const {
        // findChild searches all descendants by object name; EXPECT_NE reports a missing name
        // without stopping the test.
        QLabel* label = Splash->findChild<QLabel*>(QString::fromLatin1(name));
        EXPECT_NE(label, nullptr) << name;
        return label;
    }
    QColor Colour(const char* name) const {
        // WindowText is the colour the tests check: red for not found, green for found.
        return Label(name)->palette().color(QPalette::WindowText);
    }

    static inline const std::string ListenerPort = "Listener";
    const std::string Looking = "Looking for Synth";
    const std::string FoundText = " ---- Found Synth ---- ";
    const std::string NotFound = " ---- Can't Find Synth ---- \n **** Check Midi Setup ****";
    const std::vector<uint8_t> Inquiry = sysex::DeviceInquiry();
    const std::vector<uint8_t> InitParam = sysex::InitialParameter(0);

    // Stays -1 until the constructor registers the device.
    int Listener = -1;
    std::unique_ptr<TfSplash> Splash;
    std::vector<bool> Finished;

private:
    std::mutex FLock;
    std::vector<std::vector<uint8_t>> FHeard;
};

} // namespace

// With no ports the first tick finishes with setup and hides the window; a hundred further ticks
// neither finish again nor send an inquiry.
TEST_F(SplashTest, WithoutPortsTheSetupComesUpAtTheFirstTick) {
    MakeSplash(false);
    Splash->show();
    Ticks(1);
    EXPECT_EQ(Finished, std::vector<bool>{true});
    EXPECT_FALSE(Splash->isVisible());
    Ticks(100);
    EXPECT_EQ(Finished, std::vector<bool>{true}) << "done for the rest of the run";
    EXPECT_EQ(Heard(Inquiry), 0);
}

TEST_F(SplashTest, ShowingItCentredStartsTheSchedule) {
    MakeSplash(false);
    EXPECT_TRUE(Splash->windowFlags().testFlag(Qt::FramelessWindowHint));
    // Its size, or on a smaller screen the largest of the same proportions that it holds.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize size = Splash->size();
    if (area.width() >= TfSplash::Width && area.height() >= TfSplash::Height) {
        EXPECT_EQ(size, QSize(TfSplash::Width, TfSplash::Height));
    } else {
        EXPECT_TRUE(size.width() <= area.width() && size.height() <= area.height());
        // The proportions are compared by cross-multiplying. A height one pixel off changes
        // height*Width by exactly Width, so that is the tolerance.
        EXPECT_NEAR(size.width() * TfSplash::Height, size.height() * TfSplash::Width,
                    TfSplash::Width);
    }
    // The sum of the x and y offsets of the centres may be at most 2, which leaves room for
    // rounding on odd sizes.
    EXPECT_LE((Splash->frameGeometry().center() - area.center()).manhattanLength(), 2);
    Splash->show();
    ASSERT_TRUE(PumpUntil([&] { return !Finished.empty(); }, std::chrono::seconds(5)))
        << "the showing starts the timer";
    EXPECT_EQ(Finished, std::vector<bool>{true});
    EXPECT_FALSE(Splash->isVisible());
    // The predicate never holds, so this just pumps events for 300 ms and lets any further real
    // timer ticks fire.
    PumpUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(Finished, std::vector<bool>{true}) << "the timer stopped";
}

TEST_F(SplashTest, ASynthThatNeverAnswersBringsTheSetupAtTheSixtyFirstTick) {
    MakeSplash();
    EXPECT_EQ(Label("lLooking")->text().toStdString(), Looking);
    EXPECT_EQ(Label("lTitleColour")->text(), "EMU Synth");
    EXPECT_EQ(Label("lTitleShadow")->text(), "EMU Synth");
    SaveScreenshot(*Splash, "splash-looking.png");
    // Drops whatever opening the ports produced, so the counts start with the schedule's own
    // messages.
    Forget();
    Ticks(15);
    EXPECT_EQ(Heard(Inquiry), 0);
    Ticks(1);
    EXPECT_EQ(Heard(Inquiry), 1) << "the 16th tick asks again";
    // Ticks 17 to 40: after 40 ticks the label still reads Looking; the 41st changes it.
    Ticks(24);
    EXPECT_EQ(Label("lLooking")->text().toStdString(), Looking);
    Ticks(1);
    EXPECT_EQ(Label("lLooking")->text().toStdString(), NotFound) << "the 41st tick";
    EXPECT_GT(Colour("lLooking").red(), 200);
    EXPECT_LT(Colour("lLooking").green(), 100);
    SaveScreenshot(*Splash, "splash-notfound.png");
    // The total reaches 60 ticks with no finish; the 61st tick ends the search with the setup.
    Ticks(19);
    EXPECT_TRUE(Finished.empty());
    Ticks(1);
    EXPECT_EQ(Finished, std::vector<bool>{true}) << "the 61st tick";
    // Sixty more ticks bring no second finish and no second inquiry. The init parameter was never
    // sent, because no synth answered.
    Ticks(60);
    EXPECT_EQ(Finished, std::vector<bool>{true});
    EXPECT_EQ(Heard(Inquiry), 1);
    EXPECT_EQ(Heard(InitParam), 0);
}

// With 5 ticks the answer comes before the 16th tick. Ticks 6 to 16 then run with the synth found,
// and no inquiry is sent. With 45 ticks the inquiry has gone out and the label already shows
// NotFound. In both cases the first tick after the answer shows Found, nine more leave it running,
// and the eleventh finishes with false.
TEST_F(SplashTest, AnAnswerTurnsTheLabelGreenAndEndsTenTicksLater) {
    const struct {
        const char* Name;
        int TicksBefore;         ///< ticks before the synth answers
        int InquiriesFromSplash; ///< Device Inquiries the schedule sends
        std::string Before;      ///< the status text before the answer
    } cases[] = {
        {"before the 15th tick", 5, 0, Looking},
        {"after the 40th tick", 45, 1, NotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        MakeSplash();
        Forget();
        Ticks(c.TicksBefore);
        EXPECT_EQ(Label("lLooking")->text().toStdString(), c.Before);
        Answer();
        // The titles take the model name as soon as the workspace reports the synth, before any
        // further tick.
        EXPECT_EQ(Label("lTitleColour")->text(), "Proteus 2000");
        EXPECT_EQ(Label("lTitleShadow")->text(), "Proteus 2000");
        Ticks(1);
        EXPECT_EQ(Label("lLooking")->text().toStdString(), FoundText);
        EXPECT_GT(Colour("lLooking").green(), 200);
        EXPECT_LT(Colour("lLooking").red(), 100);
        EXPECT_EQ(Colour("lTitleShadow"), QColor(Qt::black));
        if (c.TicksBefore == 5) {
            SaveScreenshot(*Splash, "splash-found.png");
        }
        Ticks(9);
        EXPECT_TRUE(Finished.empty());
        Ticks(1);
        EXPECT_EQ(Finished, std::vector<bool>{false});
        Ticks(30);
        EXPECT_EQ(Finished, std::vector<bool>{false});
        EXPECT_EQ(Heard(Inquiry), c.InquiriesFromSplash);
        EXPECT_EQ(Heard(InitParam), 1) << "sent once";
        // The splash is reset before the workspace it was built from, and Finished is cleared; the
        // next case's MakeSplash builds both again.
        Splash.reset();
        Ws.reset();
        Finished.clear();
    }
}

TEST(JpegImage, DecodesTheShippedPicture) {
    const std::vector<uint8_t> bytes = ShippedSplash();
    const QImage image = JpegToImage(bytes);
    ASSERT_FALSE(image.isNull());
    // 800x476 is the shipped picture's size; the compiled-in copy is checked against it below.
    EXPECT_EQ(image.size(), QSize(800, 476));
    // Qt's own JPEG reader, where installed, sees the same picture.
    QImage qt;
    // loadFromData fails where no JPEG plugin is installed; then only our own decoder is checked.
    if (qt.loadFromData(bytes.data(), static_cast<int>(bytes.size()), "JPEG")) {
        const QImage ours = image.convertToFormat(QImage::Format_RGB32);
        qt = qt.convertToFormat(QImage::Format_RGB32);
        int worst = 0;
        // Samples every 7th pixel in each direction, 115 by 68 points for 800x476. A channel may
        // differ by up to 4, which allows for rounding differences between the two decoders.
        for (int y = 0; y < ours.height(); y += 7) {
            for (int x = 0; x < ours.width(); x += 7) {
                const QRgb a = ours.pixel(x, y);
                const QRgb b = qt.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)),
                                  std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
            }
        }
        EXPECT_LE(worst, 4);
    }
}

TEST(JpegImage, DamagedFilesGiveNoPicture) {
    const std::vector<uint8_t> good = ShippedSplash();
    ASSERT_GT(good.size(), 1000u);
    // The frame header (SOF0..SOF2): its height and width follow the marker, length and
    // precision.
    const auto sof = std::find_if(good.begin(), good.end() - 1, [&](const uint8_t& b) {
        const uint8_t next = *(&b + 1);
        return b == 0xFF && next >= 0xC0 && next <= 0xC2;
    });
    ASSERT_NE(sof, good.end() - 1);
    // After the two marker bytes come two length bytes and one precision byte, so the height
    // starts 5 bytes on: height high, height low, width high, width low.
    const size_t dims = static_cast<size_t>(sof - good.begin()) + 5;
    const auto withDims = [&](uint8_t h1, uint8_t h0, uint8_t w1, uint8_t w0) {
        std::vector<uint8_t> bytes = good;
        bytes[dims] = h1;
        bytes[dims + 1] = h0;
        bytes[dims + 2] = w1;
        bytes[dims + 3] = w0;
        return bytes;
    };
    // A prefix of the good file, size bytes long; "cut in the headers" ends two bytes into the
    // dimensions.
    const auto cut = [&](size_t size) {
        return std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(size));
    };
    const struct {
        const char* Name;
        std::vector<uint8_t> Bytes;
    } cases[] = {
        {"empty", {}},
        {"not a JPEG", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}},
        {"the start marker alone", {0xFF, 0xD8}},
        {"cut in the headers", cut(dims + 2)},
        {"cut after the headers", cut(dims + 300)},
        {"cut in half", cut(good.size() / 2)},
        {"without its end marker", cut(good.size() - 2)},
        {"a height of 0", withDims(0, 0, 0x03, 0x20)},
        {"larger than the limit", withDims(0xFF, 0xFF, 0xFF, 0xFF)},
        {"one side over the limit", withDims(0x10, 0x01, 0x03, 0x20)},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(JpegToImage(c.Bytes).isNull()) << c.Name;
    }
    // The same file undamaged must decode, so every failure above comes from the change made to
    // it.
    EXPECT_FALSE(JpegToImage(good).isNull()) << "the cases start from a good file";
}

TEST(JpegImage, ThePicturesAreCompiledIntoTheProgram) {
    // Opens the picture through the same path the splash uses, so the check covers how the program
    // itself finds it.
    QFile splash(QString::fromLatin1(TfSplash::PicturePath));
    ASSERT_TRUE(splash.open(QIODevice::ReadOnly));
    const QByteArray bytes = splash.readAll();
    EXPECT_EQ(JpegToImage(std::span(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                    static_cast<size_t>(bytes.size())))
                  .size(),
              QSize(800, 476));
    // QIcon needs the application object to exist before it can draw a pixmap.
    TWidgetApp::Instance();
    const QImage exit = QIcon(QStringLiteral(":/velcora/icons/exit.svg")).pixmap(32).toImage();
    ASSERT_FALSE(exit.isNull()) << "the svg icon engine draws it";
    // The centre of the 32-pixel image must not be fully transparent, which shows the SVG was
    // actually drawn.
    EXPECT_GT(qAlpha(exit.pixel(16, 16)), 0);
}

TEST_F(SplashTest, ALongModelNameTakesASmallerFaceRatherThanLosingItsEnds) {
    MakeSplash(false);
    const std::string name = "Planet Earth Turbo Planet Earth Turbo";
    Splash->ShowSplashModel(name);
    for (const char* title : {"lTitleColour", "lTitleShadow"}) {
        const QLabel* label = Label(title);
        EXPECT_EQ(label->text().toStdString(), name);
        // The full name is kept and its advance fits the window, so the font was shrunk rather
        // than the text cut. The right edge is allowed 3 pixels of slack.
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), Splash->width()) << title;
        EXPECT_LE(label->geometry().right(), Splash->width() + 3) << title;
    }
}
