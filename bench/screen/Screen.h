#pragma once

// The screen harness: what the operator's screen shows, timed on a real X display.
//
// - The display: an Xvfb of the run's own (its number from BENCH_SCREEN_DISPLAY, e.g. ":46",
//   else one the server finds free; its size from BENCH_SCREEN_SIZE, default 1920x1080),
//   started before the program and stopped with the bench, however it ends. No window manager runs on it: the
//   program places its main window over the whole screen itself, and the harness gives the
//   keyboard focus to the window it types into, as a window manager would.
// - The input: keys and clicks sent to the display server through XTest, on a connection of
//   the harness's own, so that the program receives them from the server as it receives a
//   keyboard's or a mouse's (Qt's xcb event reader, its key translation, the main window's key
//   handling).
// - The end: the display server's damage events (XDamage, raw rectangles) on the program's
//   windows, read by a thread of the harness on a connection of its own and stamped with the
//   monotonic clock as they arrive: the server sends one once it has drawn what the program put
//   on the window. An action ends at the last damage before the window has stayed undrawn for a
//   quiet time while the program's own state says the result is there; the quiet time is not
//   counted.
//
// The cursor of the text boxes does not blink during a run (QApplication::cursorFlashTime 0),
// so that its strokes are not taken for the program's answer.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace ScreenBench
{

// Nanoseconds of the monotonic clock (the same clock in every thread).
qint64 Now();
// Milliseconds of processor time of the calling thread so far.
double ThreadCpuMs();
// Pages the system handed the calling thread on their first touch so far (minor faults): memory
// newly allocated and painted costs the program more in them than in its own work.
long ThreadPagesTouched();
inline double Ms(qint64 Ns)
{
    return double(Ns) / 1e6;
}

// ---- the display ---------------------------------------------------------------------------

// An Xvfb of the run's own; the process environment points Qt at it (DISPLAY,
// QT_QPA_PLATFORM=xcb) once started. Stopped when destroyed.
class Display
{
public:
    ~Display();
    // Starts the server and waits until it answers; false, with the reason on stderr, when it
    // cannot (Xvfb missing, the display number taken).
    bool Start();
    void Stop();
    QString Name() const { return m_name; }
    QSize Size() const { return m_size; }

private:
    QString m_name;
    QSize m_size;
    long m_pid = 0;
};

// ---- input and damage ---------------------------------------------------------------------

// One damage event: when it arrived, on which window, the rectangle drawn (window coordinates).
struct Damage {
    qint64 ns = 0;
    unsigned long window = 0;
    QRect rect;
};

// A top-level window mapped or unmapped on the display (recorded once FollowNewWindows is on).
struct Mapped {
    qint64 ns = 0;
    unsigned long window = 0;
    bool transient = false; // a dialog: it names the window it stands over
    bool unmapped = false;
};

class Driver
{
public:
    Driver();
    ~Driver();
    // Connects to DISPLAY (the input connection, and the watcher's on its thread); false when
    // the display or its XTEST and DAMAGE extensions are missing.
    bool Open();
    // Damage events of Window recorded from now on.
    void Watch(unsigned long Window);
    // Every top-level window mapped from now on recorded, and its damage events too.
    void FollowNewWindows();

    // The keyboard focus given to Window, as a window manager gives it to the window the
    // operator works in (returns once the server has done it).
    void Focus(unsigned long Window);
    // One key pressed and let go (an X keysym, e.g. 0xff0d Return), Shift held when asked.
    void Key(unsigned long KeySym, bool Shift = false);
    // Text typed key by key in one burst, as a scanner sends it (ASCII letters, digits, signs).
    void Type(const QString &Text);
    // The pointer moved to a point of the screen.
    void Move(QPoint Global);
    // A left click where the pointer stands.
    void Click();
    // Waits until the server has handled everything sent so far.
    void Sync();

    // The damage events recorded since Ns (of any window, or of Window only).
    std::vector<Damage> DamageSince(qint64 Ns, unsigned long Window = 0) const;
    // The time of the last damage event (0: none yet).
    qint64 LastDamage(unsigned long Window = 0) const;
    std::vector<Mapped> MappedSince(qint64 Ns) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// ---- timing an action ------------------------------------------------------------------------

// What the screen showed after an action.
struct Shown {
    double endMs = -1;   // from the input to the last drawing before the quiet time (-1: none)
    double firstMs = -1; // to the first drawing
    double echoMs = -1;  // to the first drawing that touched the echo rectangle (when one is given)
    int repaints = 0;    // drawings apart by more than a millisecond (a flush of the window each)
    double windows = 0;  // the area drawn, in whole windows
    int wholes = 0;      // drawings that covered half the window or more (when its size is given)
    bool ready = false;  // the program's state said the result was there
    // The processor time of the program's main thread from the input to the end of the wait
    // (the embedded engine works on it too): what the machine's load does not stretch.
    double cpuMs = 0;
    // The pages the main thread touched for the first time meanwhile (ThreadPagesTouched).
    long pagesTouched = 0;
    // Each drawing: its time from the input and the rectangle that bounds what it drew.
    std::vector<std::pair<double, QRect>> drawings;
    // "12.1 ms 1920x1040+0+40, 30.2 ms 200x20+10+90" (for BENCH_DETAIL).
    QString Drawings() const;
};

struct Wait {
    int quietMs = 150;     // how long the window stays undrawn before the action is over
    int timeoutMs = 30000; // the action is given up after this
    QRect echo;            // window coordinates of the control whose echo is timed apart
    QSize window;          // the window's size, for the area drawn
    unsigned long id = 0;  // the window watched (0: every watched window)
};

// Takes the time, runs Input (keys or clicks through the driver), then the program's events
// until Ready holds and the window has stayed undrawn for the quiet time.
Shown Measure(Driver &X, const std::function<void()> &Input, const std::function<bool()> &Ready,
              const Wait &How);

// Runs the program's events for Ms milliseconds.
void Idle(int Ms);
// Runs the program's events until the watched windows have stayed undrawn for QuietMs (at most
// TimeoutMs); false on the time-out.
bool Settle(Driver &X, int QuietMs = 150, int TimeoutMs = 10000);

// ---- figures -------------------------------------------------------------------------------

// The machine's load averages (1, 5, 15 minutes), printed beside the figures.
QString Load();

struct Figures {
    double median = 0, p90 = 0, min = 0, max = 0;
    int n = 0;
};
Figures Of(std::vector<double> Values);
// "median 12.3 ms, p90 15.1 ms (min 9.0, max 20.2; 50 runs)".
QString Text(const Figures &F);
// "median 120, p90 1830 (min 80, max 1900; 50 runs)": the same of a count.
QString Counted(const Figures &F);

enum class On { Median, P90, Max };
// The program's figures beside those of its statements replayed bare, the ratio of the medians
// and of the p90s, and the verdict: the figure On within BudgetMs (none when 0), and the ratio of
// the medians within MaxRatio when one is given. True when met.
bool Report(const char *What, const std::vector<double> &Program, const std::vector<double> &Bare,
            double BudgetMs, On Verdict, double MaxRatio = 0);

} // namespace ScreenBench
