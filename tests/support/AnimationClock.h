#pragma once

#include <QAnimationDriver>
#include <QCoreApplication>
#include <QEvent>
#include <QQuickWindow>
#include <QVariantAnimation>

namespace roror::test {

// Animation time that moves only when the test says so, in 16 ms frames, so a view test can run
// many animated changes quickly and see each one's end whatever the machine's load. Every Qt Quick
// animation and view transition of the program follows it while it lives.
class AnimationClock : public QAnimationDriver {
public:
    AnimationClock()
    {
        // The animation system reads the time since the driver started.
        QObject::connect(this, &QAnimationDriver::started, this, [this] { m_started = m_now; });
        install();
        // Something always runs, so the driver never stops: while stopped, the animation system
        // reads the wall clock, and an animation started after a wait would jump to its end.
        m_keepRunning.setStartValue(0.0);
        m_keepRunning.setEndValue(1.0);
        m_keepRunning.setDuration(1000);
        m_keepRunning.setLoopCount(-1);
        m_keepRunning.start();
        QCoreApplication::processEvents();
    }
    ~AnimationClock() override { uninstall(); }
    AnimationClock(const AnimationClock&) = delete;
    AnimationClock& operator=(const AnimationClock&) = delete;

    qint64 elapsed() const override { return m_now - m_started; }

    // Moves the time on by `ms`, a frame at a time; before each frame queued events run and the
    // window polishes and draws, as it does when it asks for a frame.
    void run(QQuickWindow& window, int ms)
    {
        for (int passed = 0; passed < ms; passed += frame) {
            drawFrame(window);
            m_now += frame;
            if (isRunning())
                advance();
        }
        drawFrame(window);
    }

    static void drawFrame(QQuickWindow& window)
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QEvent request(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(&window, &request);
    }

    static constexpr int frame = 16;

private:
    QVariantAnimation m_keepRunning;
    qint64 m_now = 0;
    qint64 m_started = 0;
};

} // namespace roror::test
