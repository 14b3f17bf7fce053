/*
 * Shows the startup window, with a picture, a model title with a shadow and a status line, while a
 * timer drives the synth search. Every 100 ms TimerTimer reads the workspace's status and passes
 * TSplashSchedule whether both synth ports are closed and whether the synth was found. It then
 * carries out the step that comes back: asking for the identity, showing that no synth was found,
 * or ending. Ending calls the finish callback, telling it whether the setup should open, and then
 * hides the splash. PlaceLabels lays out the labels again after each change of text or size.
 */
#include "Splash.h"

#include "JpegImage.h"
#include "Workspace.h"
#include "WorkspaceCommand.h"

#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QShowEvent>
#include <span>

namespace velcora {

namespace {

const QColor LightBlue(0x9f, 0xd4, 0xff);
const QColor FoundGreen(0x3c, 0xe0, 0x5a);
const QColor NotFoundRed(0xff, 0x4a, 0x3c);
const QString LookingText = QStringLiteral("Looking for Synth");
const QString FoundText = QStringLiteral(" ---- Found Synth ---- ");
const QString NotFoundText =
    QStringLiteral(" ---- Can't Find Synth ---- \n **** Check Midi Setup ****");
/// How far the shadow lies below and right of the title.
constexpr int ShadowOffset = 3;
constexpr int TitlePoints = 40;
constexpr int StatusPoints = 16;

// A file that cannot be opened gives a null image, and paintEvent then draws only black.
QImage LoadPicture() {
    QFile file(QString::fromLatin1(TfSplash::PicturePath));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = file.readAll();
    return JpegToImage(std::span(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                 static_cast<size_t>(bytes.size())));
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QFont& font,
                  const QColor& colour) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAccessibleName(text);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    // Mouse events pass through the labels to the splash window beneath them.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

} // namespace

TfSplash::TfSplash(TWorkspace& workspace, std::function<void(bool withSetup)> finish,
                   QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), FWorkspace(workspace),
      FFinish(std::move(finish)), FPicture(LoadPicture()) {
    setObjectName(QStringLiteral("fSplash"));
    setAccessibleName(QStringLiteral("Velcora"));
    // paintEvent fills every pixel itself, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);

    QFont title(QStringLiteral("DejaVu Serif"), TitlePoints, QFont::Bold);
    title.setStyleHint(QFont::Serif);
    // The shadow is created before the coloured label, so the coloured title is drawn above it.
    FTitleShadow = MakeLabel(this, "lTitleShadow", QStringLiteral("EMU Synth"), title, Qt::black);
    FTitleColour = MakeLabel(this, "lTitleColour", QStringLiteral("EMU Synth"), title, LightBlue);
    QFont status = font();
    status.setPointSize(StatusPoints);
    status.setBold(true);
    FLooking = MakeLabel(this, "lLooking", LookingText, status, LightBlue);

    // A screen smaller than the window (a small laptop at a large scale) gets a smaller
    // window of the same proportions: the picture and labels follow its size.
    QSize size(Width, Height);
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        const QRect area = screen->availableGeometry();
        // boundedTo clamps width and height separately, which can change the proportions, and
        // scaled then fits Width by Height inside that box. For a 600 by 400 window and a 500 by
        // 900 area, 500 by 400 becomes 500 by 333.
        size = size.boundedTo(area.size());
        size = QSize(Width, Height).scaled(size, Qt::KeepAspectRatio);
        resize(size);
        // Centres the window in the screen's free area; this comes after resize so that rect() has
        // the new size.
        move(area.center() - rect().center());
    } else {
        // With no screen to measure, the window takes its full size and is not moved.
        resize(size);
    }

    // The timer starts only in showEvent, so the search begins when the splash first shows.
    FTimer.setInterval(100);
    connect(&FTimer, &QTimer::timeout, this, &TfSplash::TimerTimer);
    FAttachment = FWorkspace.Views().Attach(static_cast<ISplashView&>(*this));
}

TfSplash::~TfSplash() {
    FAttachment.Reset();
}

void TfSplash::ShowSplashModel(const std::string& modelName) {
    const QString text = QString::fromStdString(modelName);
    for (QLabel* label : {FTitleShadow, FTitleColour}) {
        label->setText(text);
        label->setAccessibleName(text);
    }
    PlaceLabels();
}

void TfSplash::TimerTimer() {
    const TWorkspaceStatus status = FWorkspace.Status();
    const TSplashSchedule::TStep step =
        FSchedule.Tick(!status.SynthInput.Open && !status.SynthOutput.Open, status.SynthFound);
    if (step.Found) {
        // Found can come with an action in the same tick; it is handled first, turning the status
        // green and sending the initial parameters.
        ShowLooking(FoundText, FoundGreen);
        RunCommand(FWorkspace, &TWorkspace::SendInitParam);
    }
    switch (step.Action) {
    case TSplashSchedule::TAction::None:
        break;
    case TSplashSchedule::TAction::RequestIdentity:
        RunCommand(FWorkspace, &TWorkspace::RequestIdentity);
        break;
    case TSplashSchedule::TAction::ShowNotFound:
        ShowLooking(NotFoundText, NotFoundRed);
        break;
    case TSplashSchedule::TAction::FinishWithSetup:
    case TSplashSchedule::TAction::Finish:
        // Stopping first keeps a later tick from finishing a second time.
        FTimer.stop();
        // The main window comes up before the splash goes, so that a window always shows.
        if (FFinish) {
            FFinish(step.Action == TSplashSchedule::TAction::FinishWithSetup);
        }
        hide();
        break;
    }
}

void TfSplash::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Shown again by the window system (after being minimised) the search goes on.
    if (!event->spontaneous() && !FSchedule.Done()) {
        // The schedule starts only on a show the program asks for, and only while it is not done.
        FSchedule.Start();
        FTimer.start();
    }
}

void TfSplash::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!FPicture.isNull()) {
        // The picture keeps its proportions: it fills the window in one direction, and the black
        // fill shows as bands in the other.
        QRect target(QPoint(), FPicture.size().scaled(size(), Qt::KeepAspectRatio));
        target.moveCenter(rect().center());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, FPicture);
    }
}

void TfSplash::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The label sizes and places depend on the window's size.
    PlaceLabels();
}

void TfSplash::ShowLooking(const QString& text, const QColor& colour) {
    FLooking->setText(text);
    FLooking->setAccessibleName(text);
    QPalette palette = FLooking->palette();
    palette.setColor(QPalette::WindowText, colour);
    FLooking->setPalette(palette);
    PlaceLabels();
}

void TfSplash::PlaceLabels() {
    // A long model name, or a window made smaller for a small screen, takes a smaller face
    // rather than losing its ends.
    for (QLabel* label : {FTitleShadow, FTitleColour, FLooking}) {
        // Each pass starts again from the full size, so a shorter text grows back to it; a title
        // that fits only at 30 points is cut from 40 one point at a time, and no label goes below
        // 6.
        QFont font = label->font();
        font.setPointSize(label == FLooking ? StatusPoints : TitlePoints);
        while (font.pointSize() > 6 &&
               QFontMetrics(font).size(0, label->text()).width() > width() - 2 * ShadowOffset) {
            font.setPointSize(font.pointSize() - 1);
        }
        label->setFont(font);
    }
    // The title across the upper third, its shadow a little below and right; the status
    // centred near the bottom, over the picture's darker band.
    const int titleHeight = FTitleColour->sizeHint().height();
    // The title's top sits one sixth down the window; the status line's bottom sits one tenth of
    // the height above the foot.
    const QRect titleArea(0, height() / 6, width(), titleHeight);
    FTitleColour->setGeometry(titleArea);
    FTitleShadow->setGeometry(titleArea.translated(ShadowOffset, ShadowOffset));
    const int lookingHeight = FLooking->sizeHint().height();
    FLooking->setGeometry(0, height() - lookingHeight - height() / 10, width(), lookingHeight);
}

} // namespace velcora
